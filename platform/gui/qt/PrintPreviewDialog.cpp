// The preview window: the shown page as a picture, a page box and buttons to step, zoom, print
// and close. Only the page shown is ever drawn. Page Up and Page Down step through the pages,
// Home and End go to the first and the last; Zoom In and Zoom Out go through three sizes: the
// whole page in the window, the page as wide as the window, and the page at its real size.
//
// The page is a picture, which a screen reader cannot read: the picture takes the focus in its
// turn, is named by the page it shows ("Page 2 of 7") and reads as its text the words and values
// printed on that page, line by line, as the page context kept them (PageImageDc).
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gui/MessageBox.h"
#include "platform/gui/PrintPreview.h"
#include "platform/gui/PrinterSetup.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/HostAccessible.h"
#include "platform/gui/qt/Raster.h"

namespace vt {

namespace {

QWidget* OwnerOf(WindowHandle owner) {
  if (owner == 0) return nullptr;
  auto* widget = static_cast<QWidget*>(WindowNative(owner));
  return widget ? widget->window() : nullptr;
}

// The shown page: focusable, with a focus rectangle drawn around the picture while it has the
// focus. Its text for a screen reader is kept as a property the accessible object reads.
class PagePicture : public QLabel {
 public:
  explicit PagePicture(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("preview.picture"));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
  }
  static constexpr const char* kTextProperty = "vt.pageText";

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    const QSize picture = pixmap().deviceIndependentSize().toSize();
    option.rect = QStyle::alignedRect(layoutDirection(), alignment(), picture, rect()).adjusted(-2, -2, 2, 2);
    option.rect &= rect();
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
  }
};

class PagePictureAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
 public:
  explicit PagePictureAccessible(QWidget* picture) : QAccessibleWidget(picture, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return WholeText();
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString WholeText() const override { return widget()->property(PagePicture::kTextProperty).toString(); }
  QRect TextRect() const override { return rect(); }
};

QAccessibleInterface* MakePagePictureAccessible(const QString& className, QObject* object) {
  (void)className;
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && widget->objectName() == QLatin1String("preview.picture") && qobject_cast<QLabel*>(widget))
    return new PagePictureAccessible(widget);
  return nullptr;
}

class PreviewDialog;
// The preview windows open now, for RedrawOpenPreviews.
std::vector<PreviewDialog*>& OpenPreviews() {
  static std::vector<PreviewDialog*> open;
  return open;
}

class PreviewDialog : public QDialog {
 public:
  PreviewDialog(PrintPreview& preview, int actualWidth, QWidget* owner)
      : QDialog(owner), preview_(preview), actualWidth_(actualWidth) {
    OpenPreviews().push_back(this);
    setObjectName(QStringLiteral("dialog.preview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowModality(Qt::ApplicationModal);
    auto* bar = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("&Print..."), this);
    print->setObjectName(QStringLiteral("preview.print"));
    // Its own mnemonic: Alt+P is Print's.
    prev_ = new QPushButton(QStringLiteral("Pre&v Page"), this);
    prev_->setObjectName(QStringLiteral("preview.prev"));
    next_ = new QPushButton(QStringLiteral("&Next Page"), this);
    next_->setObjectName(QStringLiteral("preview.next"));
    page_ = new QSpinBox(this);
    page_->setObjectName(QStringLiteral("preview.page"));
    page_->setAccessibleName(QStringLiteral("Page"));
    page_->setRange(preview.FirstPage(), preview.LastPage());
    count_ = new QLabel(QStringLiteral("/ %1").arg(preview.LastPage()), this);
    zoomIn_ = new QPushButton(QStringLiteral("Zoom &In"), this);
    zoomIn_->setObjectName(QStringLiteral("preview.zoomin"));
    zoomOut_ = new QPushButton(QStringLiteral("Zoom &Out"), this);
    zoomOut_->setObjectName(QStringLiteral("preview.zoomout"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("preview.close"));
    for (QWidget* w :
         {static_cast<QWidget*>(print), static_cast<QWidget*>(prev_), static_cast<QWidget*>(next_),
          static_cast<QWidget*>(page_), static_cast<QWidget*>(count_), static_cast<QWidget*>(zoomIn_),
          static_cast<QWidget*>(zoomOut_)})
      bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(close);
    // Asked before the widgets' own factory, which answers for every label.
    static const bool installed = (QAccessible::installFactory(MakePagePictureAccessible), true);
    (void)installed;
    picture_ = new PagePicture(this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("preview.scroll"));
    scroll_->setWidget(picture_);
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The page is the one stop of the shown page: the area around it took Tab too, a stop a
    // reader heard without a name. The arrows the page leaves reach the area and scroll it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->verticalScrollBar()->setAccessibleName(QStringLiteral("Vertical"));
    scroll_->horizontalScrollBar()->setAccessibleName(QStringLiteral("Horizontal"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    connect(zoomIn_, &QPushButton::clicked, this, [this] { SetZoom(zoom_ + 1); });
    connect(zoomOut_, &QPushButton::clicked, this, [this] { SetZoom(zoom_ - 1); });
    // The page keys turn the pages wherever the focus is in the window (the page box keeps
    // Home and End for its own text, as a text box does).
    const struct {
      Qt::Key key;
      int page;  // 1: next, -1: previous, 0: first, 2: last
    } kKeys[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageUp, -1}, {Qt::Key_Home, 0}, {Qt::Key_End, 2}};
    for (const auto& k : kKeys) {
      auto* shortcut = new QShortcut(QKeySequence(k.key), this);
      const int step = k.page;
      connect(shortcut, &QShortcut::activated, this, [this, step] {
        const int shown = preview_.ShownPage();
        Show(step == 1    ? shown + 1
             : step == -1 ? shown - 1
             : step == 0  ? preview_.FirstPage()
                          : preview_.LastPage());
      });
    }
    connect(prev_, &QPushButton::clicked, this, [this] { Show(preview_.ShownPage() - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { Show(preview_.ShownPage() + 1); });
    connect(page_, &QSpinBox::editingFinished, this, [this] { Show(page_->value()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, [this] {
      // The preview's job ends first; the print job prepares, begins and ends on its own.
      preview_.End();
      done(kIdOk);
    });
    // A page's proportions, kept within the screen the window opens on.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 760, 900);
    resize(std::min(760, room.width()), std::min(900, room.height() * 9 / 10));
    Show(preview.FirstPage());
  }

  ~PreviewDialog() override { std::erase(OpenPreviews(), this); }
  // The page shown, drawn again.
  void Redraw() { Show(preview_.ShownPage()); }

  // The three sizes, smallest first.
  enum Zoom { kFitPage, kFitWidth, kActualSize };
  int ZoomLevel() const { return zoom_; }
  // The width the page is shown at for a zoom.
  int ShownWidth(int zoom) const {
    const int picture = preview_.Page().PictureWidth(), height = preview_.Page().PictureHeight();
    // The room inside the scroll area's frame, whatever scroll bars a larger size showed.
    const QSize room = scroll_->contentsRect().size() - QSize(8, 8);  // a margin of the dark ground
    if (zoom == kActualSize) return actualWidth_ > 0 ? actualWidth_ : picture;
    const int fitWidth = std::max(1, room.width() - scroll_->verticalScrollBar()->sizeHint().width());
    if (zoom == kFitWidth) return fitWidth;
    const int byHeight = height > 0 ? int(int64_t(std::max(1, room.height())) * picture / height) : picture;
    return std::max(1, std::min(room.width(), byHeight));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    if (zoom_ != kActualSize) Present();
  }

 private:
  void SetZoom(int zoom) {
    zoom_ = std::clamp(zoom, int(kFitPage), int(kActualSize));
    Present();
  }
  // The drawn page at the size the zoom asks for.
  void Present() {
    const QImage& page = preview_.Page().Picture();
    const int width = ShownWidth(zoom_);
    picture_->setPixmap(QPixmap::fromImage(
        width == page.width() ? page : page.scaledToWidth(width, Qt::SmoothTransformation)));
    zoomIn_->setEnabled(zoom_ < kActualSize);
    zoomOut_->setEnabled(zoom_ > kFitPage);
  }
  void Show(int page) {
    preview_.ShowPage(page);
    Present();
    const QSignalBlocker block(page_);
    page_->setValue(preview_.ShownPage());
    prev_->setEnabled(preview_.ShownPage() > preview_.FirstPage());
    next_->setEnabled(preview_.ShownPage() < preview_.LastPage());
    Tell();
  }
  // The page's name and text for a screen reader; a change is announced as the name and the
  // text changing, so that a reader on the picture speaks the new page.
  void Tell() {
    QString text;
    for (const std::string& line : preview_.Page().TextLines())
      text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(line);
    const QString old = picture_->property(PagePicture::kTextProperty).toString();
    picture_->setProperty(PagePicture::kTextProperty, text);
    picture_->setAccessibleName(
        QStringLiteral("Page %1 of %2").arg(preview_.ShownPage()).arg(preview_.LastPage()));
    if (old != text && QAccessible::isActive()) {
      QAccessibleTextUpdateEvent event(picture_, 0, old, text);
      QAccessible::updateAccessibility(&event);
    }
  }

  PrintPreview& preview_;
  int actualWidth_ = 0;  // the page's width on this screen at its real size
  int zoom_ = kFitPage;
  QScrollArea* scroll_ = nullptr;
  QPushButton* zoomIn_ = nullptr;
  QPushButton* zoomOut_ = nullptr;
  QPushButton* prev_;
  QPushButton* next_;
  QSpinBox* page_;
  QLabel* count_;
  PagePicture* picture_;
};

}  // namespace

void RedrawOpenPreviews() {
  // A copy: a page's drawing may open or close a window.
  const std::vector<PreviewDialog*> open = OpenPreviews();
  for (PreviewDialog* dialog : open)
    if (std::find(OpenPreviews().begin(), OpenPreviews().end(), dialog) != OpenPreviews().end())
      dialog->Redraw();
}

bool RunPrintPreview(PrintClient& client, WindowHandle owner) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  // The page is drawn as wide as it shows at its real size on this screen (no narrower than the
  // window's first view of it), so that 100% shows it unscaled and the fitted sizes scale down.
  const QScreen* screen = OwnerOf(owner) ? OwnerOf(owner)->screen() : QGuiApplication::primaryScreen();
  const PageMetrics page = CurrentPrintTarget().Metrics(CurrentPrinterSetup());
  const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
  const int actual = page.widthMm > 0 ? int(std::lround(page.widthMm * dpi / 25.4)) : 720;
  PrintPreview preview(client, std::clamp(actual, 720, 2400));
  if (!preview.Begin()) {
    MessageBox(owner, LoadString(kIdsCommandFailed), LoadString(128), kMbOk | kMbIconError);
    return false;
  }
  int result = 0;
  {
    PreviewDialog dialog(preview, actual, OwnerOf(owner));
    result = dialog.exec();
  }
  preview.End();
  if (result == kIdOk) {
    PrintInfo info;
    RunPrintJob(client, info);
  }
  return true;
}

}  // namespace vt
