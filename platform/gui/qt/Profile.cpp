// The profile over QSettings in INI format (see Profile.h).
//
// The values live in memory between the reading at construction and each Sync, which writes the
// entries changed since through a QSettings made for that write only: Qt's settings object
// writes what it holds when it goes, and it waits for its lock file without a limit, so one kept
// for the whole run could hang the exit on a lock it cannot judge.
#include "platform/gui/Profile.h"

#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <cstdlib>

#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

namespace vt {

namespace {

// The largest profile taken (a window layout and report columns take a few KB).
constexpr std::size_t kMaxProfileBytes = std::size_t(1) << 20;

QString Key(std::string_view section, std::string_view entry) {
  return QString::fromUtf8(Profile::kGroup) + QLatin1Char('/') +
         QString::fromUtf8(section.data(), qsizetype(section.size())) + QLatin1Char('/') +
         QString::fromUtf8(entry.data(), qsizetype(entry.size()));
}

std::string ConfigBase() {
  if (const char* root = std::getenv("VANTREL_ROOT"); root && *root) return std::string(root) + "/config";
  // XDG_CONFIG_HOME by the home's rules too: one that is not the user's own keeps the profile for
  // the run only.
  if (std::optional<std::string> xdg = XdgFolder("XDG_CONFIG_HOME")) return *xdg;
  // The home the data root goes below, by the same rule: never /tmp, never another user's folder.
  const std::string home = UserHome();
  return home.empty() ? home : home + "/.config";
}

// Whether Qt may read and replace the file: missing, or a regular file of a sensible size. A
// FIFO would block Qt's reading (and writing) for good, a device or a huge file would be read
// without end.
SmallFileRead LookAt(const std::string& path) {
  std::string bytes;
  return ReadSmallFile(path, kMaxProfileBytes, bytes);
}

}  // namespace

struct Profile::Impl {
  std::string path;
  // False when something stood in the file's place that could not be read: the values start
  // empty and that file is never replaced.
  bool usable = true;
  QHash<QString, QVariant> values;
  QSet<QString> changed;  // written since the last Sync
};

Profile::Profile() : impl_(std::make_unique<Impl>()) {
  impl_->path = FilePath();
  // No folder of the user's own to keep it in: the values live for this run only.
  if (impl_->path.empty()) {
    impl_->usable = false;
    return;
  }
  const SmallFileRead read = LookAt(impl_->path);
  impl_->usable = read == SmallFileRead::Read || read == SmallFileRead::Missing;
  if (read != SmallFileRead::Read) return;
  const QSettings settings(QString::fromStdString(impl_->path), QSettings::IniFormat);
  for (const QString& key : settings.allKeys()) impl_->values.insert(key, settings.value(key));
}

Profile::~Profile() { Sync(); }

std::string Profile::FilePath() {
  const std::string base = ConfigBase();
  return base.empty() ? base : base + "/Morvane/Vantrel.ini";
}

int Profile::GetInt(std::string_view section, std::string_view entry, int defaultValue) const {
  bool ok = false;
  const int value = impl_->values.value(Key(section, entry)).toInt(&ok);
  return ok ? value : defaultValue;
}

void Profile::WriteInt(std::string_view section, std::string_view entry, int value) {
  const QString key = Key(section, entry);
  impl_->values.insert(key, value);
  impl_->changed.insert(key);
}

std::string Profile::GetString(std::string_view section, std::string_view entry,
                               std::string_view defaultValue) const {
  const QVariant value = impl_->values.value(Key(section, entry));
  if (!value.isValid()) return std::string(defaultValue);
  return value.toString().toStdString();
}

void Profile::WriteString(std::string_view section, std::string_view entry, std::string_view value) {
  const QString key = Key(section, entry);
  impl_->values.insert(key, QString::fromUtf8(value.data(), qsizetype(value.size())));
  impl_->changed.insert(key);
}

bool Profile::Sync() {
  if (impl_->changed.isEmpty()) return true;
  if (!impl_->usable) return false;
  // Looked at again: what stands there now must be as safe to read and replace.
  const SmallFileRead now = LookAt(impl_->path);
  if (now != SmallFileRead::Read && now != SmallFileRead::Missing) return false;
  const QString path = QString::fromStdString(impl_->path);
  {
    // The lock Qt takes to write, tried once: held by a running program, or left by one on
    // another host that cannot be judged stale yet, it keeps the changes for a later Sync
    // instead of keeping the program waiting. A lock that cannot even be made is Qt's to report.
    // Its point stands for the calls Qt makes inside, some of which the preload cannot reach.
    if (FaultFires(fault_point::kProfileLock)) return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) return false;
  }
  QSettings settings(path, QSettings::IniFormat);
  for (const QString& key : impl_->changed) settings.setValue(key, impl_->values.value(key));
  settings.sync();
  if (settings.status() != QSettings::NoError) return false;
  impl_->changed.clear();
  return true;
}

}  // namespace vt
