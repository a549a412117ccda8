// PDF files as the printer of tests.
#include "platform/gui/testing/PdfPrintTarget.h"

#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/gui/PrinterDc.h"
#include "platform/gui/qt/PrintDevice.h"
#include "platform/gui/qt/QtPrinter.h"

namespace vt {

namespace {

// Members are built in declaration order, and the comma expression in dc_'s initializer runs
// Configure on writer_ before the PrinterDc is made over device_. That way resolution, page layout
// and creator are set before anything is drawn.
class PdfSurface : public PrintSurface {
 public:
  PdfSurface(const QString& path, const PrinterSetup& setup)
      : path_(path), writer_(path), device_(writer_), dc_((Configure(setup), device_)) {}
  bool Valid() const { return dc_.IsValid(); }
  DeviceContext& Dc() override { return dc_; }
  bool NewPage() override { return dc_.NewPage(); }
  bool End() override { return dc_.End(); }
  // As a printer's file job: a job that did not end well leaves no file.
  void Abort() override {
    dc_.End();
    QFile::remove(path_);
  }

 private:
  // Returns an int only so it can stand inside the comma expression of the constructor.
  int Configure(const PrinterSetup& setup) {
    writer_.setResolution(kPrintDpi);
    writer_.setPageLayout(PageLayoutOf(setup));
    writer_.setCreator(QStringLiteral("Vantrel"));
    return 0;
  }
  QString path_;
  QPdfWriter writer_;
  PrintDevice device_;
  PrinterDc dc_;
};

}  // namespace

// previous_ keeps what SetPrintTarget returns as this target is installed, and the destructor
// installs it again, so targets nest when destroyed in reverse order.
PdfPrintTarget::PdfPrintTarget(std::string folder, bool hasPrinter)
    : folder_(std::move(folder)), hasPrinter_(hasPrinter), previous_(SetPrintTarget(this)) {}

PdfPrintTarget::~PdfPrintTarget() { SetPrintTarget(previous_); }

bool PdfPrintTarget::HasPrinter(const PrinterSetup&) const { return hasPrinter_; }

// The number comes from the files already written: the first job is job1.pdf. A surface that fails
// to start is not recorded, so the next job reuses that number. The title is not used.
std::unique_ptr<PrintSurface> PdfPrintTarget::Open(const PrinterSetup& setup, const std::string&) {
  if (!hasPrinter_) return nullptr;
  const std::string path = folder_ + "/job" + std::to_string(files_.size() + 1) + ".pdf";
  auto surface = std::make_unique<PdfSurface>(QString::fromStdString(path), setup);
  if (!surface->Valid()) return nullptr;
  files_.push_back(path);
  return surface;
}

PageMetrics PdfPrintTarget::Metrics(const PrinterSetup& setup) const {
  // Page metrics come from the real printer target, so layout in tests matches a real print.
  return PrinterTarget().Metrics(setup);
}

namespace {

// The tool's standard output; empty when it did not run or failed.
QString RunTool(const QString& program, const QStringList& args) {
  // Waits up to a minute; a timeout, a crash or a nonzero exit code all give an empty string.
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

int PdfPageCount(const std::string& pdf) {
  const QString info = RunTool(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
  // MultilineOption lets ^ match at any line of pdfinfo's report; a failed run gives empty text,
  // no match and so -1.
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

std::string PdfText(const std::string& pdf, int first, int last) {
  QStringList args{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
  // Without -l, pdftotext goes on to the last page; "-" sends the text to standard output, and
  // -layout keeps columns apart.
  if (last > 0) args << QStringLiteral("-l") << QString::number(last);
  args << QString::fromStdString(pdf) << QStringLiteral("-");
  return RunTool(QStringLiteral("pdftotext"), args).toStdString();
}

bool PdfFirstPageToPng(const std::string& pdf, const std::string& png, int dpi) {
  return PdfPageToPng(pdf, 1, png, dpi);
}

bool PdfPageToPng(const std::string& pdf, int page, const std::string& png, int dpi) {
  QString stem = QString::fromStdString(png);
  // pdftoppm with -singlefile appends .png itself, so a trailing ".png" is cut: "out.png" becomes
  // stem "out", which writes "out.png". The old file is removed first, so its existence afterwards
  // shows this run wrote it.
  if (stem.endsWith(QStringLiteral(".png"))) stem.chop(4);
  QFile::remove(stem + QStringLiteral(".png"));
  QProcess p;
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
           QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
           QString::fromStdString(pdf), stem});
  return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(stem + QStringLiteral(".png"));
}

std::vector<PdfWord> PdfWords(const std::string& pdf, int page) {
  // pdftotext -bbox writes one <word> element a word with its box in points from the paper's
  // top left; the printable part starts at the page layout's margin.
  const QString html =
      RunTool(QStringLiteral("pdftotext"),
              {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
               QString::number(page), QString::fromStdString(pdf), QStringLiteral("-")});
  // Margins of the default setup's layout, in points, are subtracted so that 0,0 is the printable
  // part's corner. At 600 dots per inch a point is 600/72 device pixels: with a 36 point margin,
  // xMin 108 gives (108 - 36) * 600 / 72 = 600.
  const QMarginsF margins = PageLayoutOf(PrinterSetup{}).margins(QPageLayout::Point);
  const double perPoint = kPrintDpi / 72.0;
  const auto device = [&](const QString& points, double margin) {
    return int(std::lround((points.toDouble() - margin) * perPoint));
  };
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
  std::vector<PdfWord> words;
  for (QRegularExpressionMatchIterator it = word.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString text = m.captured(5);
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    words.push_back(
        PdfWord{text.toStdString(),
                Rect{device(m.captured(1), margins.left()), device(m.captured(2), margins.top()),
                     device(m.captured(3), margins.left()), device(m.captured(4), margins.top())}});
  }
  return words;
}

namespace {

// One object of a PDF file: its dictionary text and its stream's bytes (inflated when the stream
// is compressed), as far as a test needs them.
struct PdfObject {
  // The text between the object header and "stream", or up to endobj for an object without one.
  QByteArray dictionary;
  QByteArray stream;
};

// Only "N 0 obj" headers are found. Each body runs from the header's end to the next endobj, and a
// later object with the same number replaces an earlier one in the map. The Latin-1 text has one
// character per byte, so regex offsets index the byte array directly.
std::map<int, PdfObject> ReadObjects(const QByteArray& file) {
  std::map<int, PdfObject> objects;
  static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj"));
  const QString text = QString::fromLatin1(file);  // one character a byte, offsets kept
  std::map<int, std::pair<qsizetype, qsizetype>> bodies;
  for (QRegularExpressionMatchIterator it = start.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const qsizetype from = m.capturedEnd(0);
    bodies[m.captured(1).toInt()] = {from, file.indexOf("endobj", from)};
  }
  // /Length is either a number or a reference "N 0 R"; a reference is resolved by reading that
  // object's trimmed body as the number. Either failure gives -1.
  auto lengthOf = [&](const QByteArray& dictionary) -> qsizetype {
    static const QRegularExpression direct(QStringLiteral("/Length\\s+(\\d+)(\\s+0\\s+R)?"));
    const QRegularExpressionMatch m = direct.match(QString::fromLatin1(dictionary));
    if (!m.hasMatch()) return -1;
    if (m.captured(2).isEmpty()) return m.captured(1).toLongLong();
    const auto body = bodies.find(m.captured(1).toInt());
    if (body == bodies.end()) return -1;
    return file.mid(body->second.first, body->second.second - body->second.first).trimmed().toLongLong();
  };
  for (const auto& [id, body] : bodies) {
    // A header with no endobj after it is skipped.
    if (body.second < 0) continue;
    PdfObject o;
    const qsizetype streamAt = file.indexOf("stream", body.first);
    // A "stream" keyword found only beyond this object's endobj belongs to a later object, so the
    // whole body is the dictionary.
    if (streamAt < 0 || streamAt > body.second) {
      o.dictionary = file.mid(body.first, body.second - body.first);
      objects[id] = o;
      continue;
    }
    o.dictionary = file.mid(body.first, streamAt - body.first);
    // Skips the keyword's six letters, then the end of line, CRLF or LF, that must follow it.
    qsizetype data = streamAt + 6;
    if (file.mid(data, 2) == "\r\n")
      data += 2;
    else if (file.at(data) == '\n')
      data += 1;
    qsizetype length = lengthOf(o.dictionary);
    // Without a readable length, the data runs up to the next endstream.
    if (length < 0) length = file.indexOf("endstream", data) - data;
    QByteArray bytes = file.mid(data, length);
    if (o.dictionary.contains("/FlateDecode")) {
      // qUncompress takes a zlib stream behind its expected size (a hint that grows as needed).
      const quint32 hint = quint32(std::max<qsizetype>(bytes.size() * 4, 1024));
      QByteArray framed;
      framed.append(char(hint >> 24)).append(char(hint >> 16)).append(char(hint >> 8)).append(char(hint));
      bytes = qUncompress(framed + bytes);
    }
    o.stream = bytes;
    objects[id] = o;
  }
  return objects;
}

// The path points of one content stream, through its transformations, into out.
void CollectPathPoints(const QByteArray& content, std::vector<std::pair<double, double>>* out) {
  // The six numbers of a PDF affine matrix, identity by default; a point maps to (a*x + c*y + e,
  // b*x + d*y + f).
  struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  };
  Matrix ctm;
  std::vector<Matrix> saved;
  std::vector<double> operands;
  const auto add = [&](double x, double y) {
    out->emplace_back(ctm.a * x + ctm.c * y + ctm.e, ctm.b * x + ctm.d * y + ctm.f);
  };
  const qsizetype n = content.size();
  qsizetype i = 0;
  while (i < n) {
    const char ch = content.at(i);
    if (std::isspace(static_cast<unsigned char>(ch))) {
      ++i;
    } else if (ch == '%') {
      while (i < n && content.at(i) != '\n' && content.at(i) != '\r') ++i;
    } else if (ch == '(') {
      // A string, with escapes and nested brackets.
      int depth = 0;
      for (; i < n; ++i) {
        const char s = content.at(i);
        if (s == '\\') {
          ++i;
        } else if (s == '(') {
          ++depth;
        } else if (s == ')' && --depth == 0) {
          ++i;
          break;
        }
      }
      operands.clear();
    } else if (ch == '<' && i + 1 < n && content.at(i + 1) == '<') {
      int depth = 0;
      for (; i + 1 < n; ++i) {
        if (content.at(i) == '<' && content.at(i + 1) == '<') {
          ++depth;
          ++i;
        } else if (content.at(i) == '>' && content.at(i + 1) == '>') {
          ++i;
          if (--depth == 0) {
            ++i;
            break;
          }
        }
      }
      operands.clear();
    } else if (ch == '<') {
      i = content.indexOf('>', i);
      i = i < 0 ? n : i + 1;
      operands.clear();
    } else if (ch == '[' || ch == ']' || ch == '{' || ch == '}') {
      ++i;
    } else if (ch == '/') {
      ++i;
      while (i < n && !std::isspace(static_cast<unsigned char>(content.at(i))) &&
             !QByteArray("/[]<>(){}%").contains(content.at(i)))
        ++i;
    } else {
      const qsizetype from = i;
      while (i < n && !std::isspace(static_cast<unsigned char>(content.at(i))) &&
             !QByteArray("/[]<>(){}%").contains(content.at(i)))
        ++i;
      // A lone delimiter such as ')' or '>' is stepped over, so the loop always advances.
      if (i == from) {
        ++i;
        continue;
      }
      const QByteArray token = content.mid(from, i - from);
      bool number = false;
      const double value = token.toDouble(&number);
      if (number) {
        operands.push_back(value);
        continue;
      }
      const size_t k = operands.size();
      const auto at = [&](size_t j) { return operands[k - j]; };  // at(1): the last operand
      if (token == "q") {
        saved.push_back(ctm);
      } else if (token == "Q") {
        if (!saved.empty()) {
          ctm = saved.back();
          saved.pop_back();
        }
      } else if (token == "cm" && k >= 6) {
        // The new matrix is m times the current one, as cm concatenates. "2 0 0 2 10 20 cm" on
        // identity gives a = d = 2, e = 10, f = 20, so the point (1,1) maps to (12,22).
        const Matrix m{at(6), at(5), at(4), at(3), at(2), at(1)};
        ctm = Matrix{m.a * ctm.a + m.b * ctm.c,         m.a * ctm.b + m.b * ctm.d,
                     m.c * ctm.a + m.d * ctm.c,         m.c * ctm.b + m.d * ctm.d,
                     m.e * ctm.a + m.f * ctm.c + ctm.e, m.e * ctm.b + m.f * ctm.d + ctm.f};
      } else if ((token == "m" || token == "l") && k >= 2) {
        add(at(2), at(1));
      } else if (token == "c" && k >= 6) {
        add(at(6), at(5));
        add(at(4), at(3));
        add(at(2), at(1));
      } else if ((token == "v" || token == "y") && k >= 4) {
        add(at(4), at(3));
        add(at(2), at(1));
      } else if (token == "re" && k >= 4) {
        add(at(4), at(3));
        add(at(4) + at(2), at(3) + at(1));
      }
      // Every operator, known or not, consumes the operands before it.
      operands.clear();
    }
  }
}

}  // namespace

std::vector<PdfPagePaths> PdfPathPoints(const std::string& pdf) {
  QFile file(QString::fromStdString(pdf));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const std::map<int, PdfObject> objects = ReadObjects(file.readAll());
  // \b keeps /Pages, the page tree's node, from matching.
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b"));
  static const QRegularExpression box(
      QStringLiteral("/MediaBox\\s*\\[\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)"));
  static const QRegularExpression contents(QStringLiteral("/Contents\\s*(\\[[^\\]]*\\]|\\d+\\s+0\\s+R)"));
  static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+0\\s+R"));
  std::vector<PdfPagePaths> pages;
  // Pages come in ascending object number, the map's order.
  for (const auto& [id, object] : objects) {
    const QString dictionary = QString::fromLatin1(object.dictionary);
    if (!page.match(dictionary).hasMatch()) continue;
    PdfPagePaths paths;
    if (const QRegularExpressionMatch m = box.match(dictionary); m.hasMatch()) {
      // Width and height are the box's differences; a page without a MediaBox keeps 0 for both.
      paths.width = m.captured(3).toDouble() - m.captured(1).toDouble();
      paths.height = m.captured(4).toDouble() - m.captured(2).toDouble();
    }
    // /Contents is a single reference or an array of them; each stream found adds its points to
    // the same page.
    const QRegularExpressionMatch c = contents.match(dictionary);
    if (c.hasMatch())
      for (QRegularExpressionMatchIterator it = reference.globalMatch(c.captured(1)); it.hasNext();)
        if (const auto stream = objects.find(it.next().captured(1).toInt()); stream != objects.end())
          CollectPathPoints(stream->second.stream, &paths.points);
    pages.push_back(std::move(paths));
  }
  return pages;
}

int PdfPointsOffPage(const PdfPagePaths& page, double margin) {
  int off = 0;
  for (const auto& [x, y] : page.points)
    off += x < -margin || y < -margin || x > page.width + margin || y > page.height + margin;
  return off;
}

}  // namespace vt
