#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace settings {

namespace {

const QString kFoldersFile = QStringLiteral("folders.txt");

// The folders for the run, kept on the main window so that they end with the windows.
class Folders : public QObject {
public:
    using QObject::QObject;
    workspace::RememberedFolders folders;
};

QPointer<Folders> kept;

// `folder` if it is still there, else the standard location, else home.
QString Existing(const std::string& folder, QStandardPaths::StandardLocation standard) {
    const QString remembered = QString::fromStdString(folder);
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        return remembered;
    }
    const QString location = QStandardPaths::writableLocation(standard);
    return QDir(location).exists() ? location : QDir::homePath();
}

// Remembers the folder of `path` in `member`, writing the file only when it changes. A file
// that cannot be written is not told about: the folder is still remembered for the run.
void Remember(std::string workspace::RememberedFolders::*member, const QString& path) {
    if (!kept) {
        return;
    }
    const std::string folder = QFileInfo(path).absolutePath().toStdString();
    if (kept->folders.*member == folder) {
        return;
    }
    kept->folders.*member = folder;
    WriteFile(kFoldersFile, workspace::FoldersText(kept->folders));
}

} // namespace

QString FilePath(const QString& name) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Tintavo/") + name);
}

FileRead ReadFile(const QString& name, qint64 most) {
    QFile file(FilePath(name));
    if (!file.exists()) {
        return {};
    }
    FileRead read;
    read.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        read.problem = file.errorString();
        return read;
    }
    read.bytes = file.read(most);
    return read;
}

QString WriteFile(const QString& name, const std::string& text) {
    const QString path = FilePath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("The folder \"%1\" could not be made.")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        return file.errorString();
    }
    return {};
}

QString LoadFolders(QObject* owner) {
    if (kept) {
        return {};
    }
    kept = new Folders(owner);
    // A little more than the longest list is read, so that a longer file is told as such.
    const FileRead read = ReadFile(kFoldersFile, qint64(workspace::kLongestFoldersText) + 1);
    if (!read.exists || !read.problem.isEmpty()) {
        return read.problem;
    }
    const workspace::ReadFolders folders = workspace::ReadFoldersText(
        std::string_view(read.bytes.constData(), std::size_t(read.bytes.size())));
    if (!folders.folders) {
        return QString::fromStdString(folders.problem);
    }
    kept->folders = *folders.folders;
    return {};
}

QString FoldersPath() {
    return FilePath(kFoldersFile);
}

QString PictureFolder() {
    return Existing(kept ? kept->folders.pictures : std::string(),
                    QStandardPaths::PicturesLocation);
}

void PictureOpened(const QString& path) {
    Remember(&workspace::RememberedFolders::pictures, path);
}

QString SheetFolder() {
    return Existing(kept ? kept->folders.sheets : std::string(), QStandardPaths::DocumentsLocation);
}

void SheetFiled(const QString& path) {
    Remember(&workspace::RememberedFolders::sheets, path);
}

} // namespace settings
