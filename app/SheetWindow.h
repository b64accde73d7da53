#pragma once

#include "common/TColor.h"
#include "mixing/Recipe.h"
#include "workspace/Sheet.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The mixing sheet's window: the picked colours kept with their names and recipes, in a table
// of swatch, name (edited in place), R, G, B, hex, the recipe at the control panel's quality
// and the real-paint recipe from the painter's tubes (app/Tubes.h) at the same quality with
// its mixture's swatch; with buttons to remove, reorder, undo and redo, save and open the sheet
// as a GIMP palette, and export its recipes as CSV (tintavo-mix --paints's) or as a one-page
// PDF. A thin view of workspace::Sheet. The recipes show the decimal separator of the user's
// locale, as the control panel does; the CSV has a full stop, as tintavo-mix's.
class SheetWindow : public QWidget {
    Q_OBJECT

public:
    explicit SheetWindow(QWidget* parent = nullptr);
    ~SheetWindow() override;

    const workspace::Sheet& Sheet() const { return sheet_; }
    // The GIMP palette the sheet is saved in, if any: what "Save" writes without asking.
    QString FilePath() const { return path_; }

    // The quality the recipes are worked out at: the control panel's quality slider.
    void SetQuality(int quality);
    int Quality() const { return quality_; }

    // Adds a colour at the end of the sheet, selected; a full sheet says so instead.
    void Add(TColor color);
    // The colour picked last on the main window, which "Add picked colour" (and Add, for that
    // colour) adds, with where on the picture it was picked (its own pixels), which the sheet
    // keeps beside it with the picture's name; none before a pick (the button is then
    // disabled).
    void SetPicked(std::optional<TColor> color, std::optional<QPoint> spot = std::nullopt);
    // The name of the picture file shown on the main window, empty for a pasted picture or the
    // palette. A sheet without a file of its own is offered under the name of the picture its
    // last colour was added from ("EveningGlow.gpl" for "EveningGlow.jpg").
    void SetPictureName(const QString& fileName);

    // The buttons' actions, on the selected entry.
    void RemoveSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void Undo();
    void Redo();

    // "Save…" asks where, "Open…" which file (after asking about unsaved changes), "Export
    // CSV…" and "Export PDF…" where; each then calls the function below that takes the path.
    void SaveWithDialog();
    void OpenWithDialog();
    void ExportCsvWithDialog();
    void ExportPdfWithDialog();
    // Ctrl+S: saves to the sheet's file, or asks where when it has none. True when saved.
    bool Save();

    // The same with a path. A failure is told in a message box; they return whether they
    // succeeded. Saving adds ".gpl" to a name without a suffix, exporting ".csv" or ".pdf".
    bool SaveTo(const QString& path);
    bool OpenFrom(const QString& path);
    bool ExportCsvTo(const QString& path);
    bool ExportPdfTo(const QString& path);

    // Whether the sheet may be put away: when it has unsaved changes, asks "Save changes to
    // the mixing sheet?" (Save, Discard, Cancel); true once saved or discarded.
    bool MayClose();
    // Whether MayClose would ask.
    bool HasUnsavedChanges() const;

signals:
    // The entries shown changed: added, removed, moved, renamed, undone or redone, opened, or
    // put away with the window.
    void EntriesChanged();

protected:
    // Closing the window puts the sheet away (after MayClose): the next colour added starts
    // a new sheet.
    void closeEvent(QCloseEvent* event) override;

private:
    void Changed();
    void Refresh();
    void RefreshRecipes();
    // The real-paint column's heading: the set and the quality.
    QString PaintsTitle() const;
    QTableWidgetItem* Cell(int row, int column);
    void NameEdited(QTableWidgetItem* item);
    void UpdateControls();
    std::optional<std::size_t> Selected() const;
    void Select(std::optional<std::size_t> row);
    QString DialogFolder() const;
    QString SheetTitle() const;
    QString AskExportPath(const QString& title, const QString& suffix, const QString& filter);
    void Problem(const QString& title, const QString& what, const QString& reason);

    workspace::Sheet sheet_;
    QString path_;
    int quality_ = mixing::kMinQuality;
    std::string separator_; // the locale's decimal separator
    bool filling_ = false;

    QTableWidget* table_;
    QLabel* status_;
    std::optional<TColor> picked_;
    std::optional<QPoint> pickedSpot_;
    QString pictureName_;
    // The file name the sheet is offered under while it has no file: after its picture's.
    QString offeredName_;
    QPushButton* addPicked_;
    QPushButton* remove_;
    QPushButton* moveUp_;
    QPushButton* moveDown_;
    QPushButton* undo_;
    QPushButton* redo_;
    QPushButton* exportCsv_;
    QPushButton* exportPdf_;
};

// The mixing sheet of the extended mode, one for the run, made when it is first needed.
namespace sheet {

// Adds `color` to the sheet and shows the sheet's window if it is hidden, without taking the
// keyboard from the window the colour was picked in.
void Add(TColor color);

// Shows the sheet's window, raised and active.
void Show();

// The colour picked last on the main window (none when a new picture cleared the mix), for
// the window's "Add picked colour".
void Picked(std::optional<TColor> color, std::optional<QPoint> spot = std::nullopt);

// The name of the picture file now shown on the main window (empty for the palette or a
// pasted picture), whose name a sheet of its colours is offered under.
void PictureShown(const QString& fileName);

// Whether the program may end: when the sheet has unsaved changes, shows it and asks "Save
// changes to the mixing sheet?"; false when the user cancels (or the save fails or its
// dialog is cancelled), and the program should go on.
bool MayEndProgram();

// Asks MayEndProgram before `mainWindow` closes, and keeps it open when the answer is no.
// Install it after the application object's own close handling (it then runs first).
void AskBeforeClosing(QWidget* mainWindow);

// The window, once made (for tests).
SheetWindow* Window();

// The picture's name that a colour picked on it is kept with: the file's name `fileName` as
// the sheet keeps names, or "pasted picture" for a picture without one.
std::string SourceName(const QString& fileName);

// Calls `changed` whenever the sheet's entries change, for as long as `context` lives (one
// listener; a later call takes its place).
void OnChange(QObject* context, std::function<void()> changed);

} // namespace sheet
