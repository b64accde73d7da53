#pragma once

#include "workspace/Folders.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <string>

// The extended mode's settings, each a small text file in <configuration folder>/Tintavo/
// (the painter's tubes in paints.txt, app/Tubes.h; the folders last used in folders.txt, here).
// A file is written only when what it keeps changes; one that cannot be read, or does not hold
// what it should, is ignored with one message and left as it is until the setting changes.
// The plain program never reads or writes them.
namespace settings {

// <configuration folder>/Tintavo/`name`.
QString FilePath(const QString& name);

// What a settings file holds: nothing when it does not exist; its first `most` bytes, or why
// it could not be read.
struct FileRead {
    bool exists = false;
    QByteArray bytes;
    QString problem;
};
FileRead ReadFile(const QString& name, qint64 most);

// Writes `text` as the settings file `name`, whole or not at all, making the folder if need
// be; why it could not, or nothing.
QString WriteFile(const QString& name, const std::string& text);

// The folders last used: read from folders.txt, once a run; `owner` keeps them for as long as
// it lives (the main window). Returns why a file there could not be used, as a sentence for
// one message; empty when all went well.
QString LoadFolders(QObject* owner);

QString FoldersPath();

// Where "Open Picture" starts: the folder of the picture opened last, if it is still there;
// else the user's Pictures folder, or home.
QString PictureFolder();
// A picture file was opened: its folder is remembered.
void PictureOpened(const QString& path);

// Where the mixing sheet's dialogs start when the sheet has no file of its own: the folder a
// sheet was last saved in or opened from, if it is still there; else the user's Documents
// folder, or home.
QString SheetFolder();
// A sheet was saved as, or opened from, `path`: its folder is remembered.
void SheetFiled(const QString& path);

} // namespace settings
