#pragma once

#include "common/TColor.h"

#include <QImage>
#include <QString>

#include <optional>

class PictureView;
class QMimeData;

// The extended mode: the palette-level slider redraws the palette at every level, and the
// user's own pictures (opened, dropped on the main window or pasted) take the palette's
// place, so that their colours can be pointed at and mixed. It is chosen on the command
// line and lasts as long as the windows; without it the program is the plain one.
namespace extended {

// Whether the extended mode is on.
bool Active();

// Turns the extended mode on, once the windows exist. A picture given on the command line
// opens at once; if it cannot be opened, the message shows over the palette when the event
// loop starts.
void Start(const QString& picture = QString());

// "Open Picture": asks for a picture file and shows it.
void ChoosePicture();

// Opens a picture file and shows it in the main window's picture, or tells the user why it
// could not be opened and leaves the picture as it was.
void OpenPictureFile(const QString& path);

// Where data to open comes from, for the words of a message.
enum class Source { Pasted, Dropped };

// Opens what the clipboard or a drop holds: a picture file, or a picture.
void OpenPictureData(const QMimeData& data, Source source);

// Pastes the clipboard's picture.
void PastePicture();

// The picture in the main window, zoomed and panned; it shows nothing while the palette does.
// Null without the extended mode.
PictureView* View();

// The sample sizes a picture may be read with: the side of the square of pixels averaged.
int SampleSide();
void SetSampleSide(int side);

// The value view: the picture shown in greys of its colours' lightness (CIE L*), for judging
// values; hover and pick still read the colours.
bool ValueView();
void SetValueView(bool on);

// The picture flipped left to right (M, or "Mirrored left to right" in the picture's menu), for
// a fresh look at a composition; hover and pick read the picture as shown.
bool Mirrored();
void SetMirrored(bool on);

// The colour the pointer reads at bitmap pixel (x, y) of the main window's picture, and the
// one a click there picks: on the palette its pixel; on a picture the average of the sample
// there (within the picture's own pixels, never the white margin around it), which the
// sample ring marks. Nothing outside the picture's pixels.
std::optional<TColor> HoverAt(const QImage& bitmap, int x, int y);
std::optional<TColor> PickAt(const QImage& bitmap, int x, int y);

// The palette takes the picture's place again ("Pick color"). The picture's pixels and zoom
// are kept (the last picture's only), so that the painter can go back to it.
void PaletteShown();

// Back from the palette to the picture that last gave way to it (B, or "Back to …" in the
// palette's menu), zoomed and panned as it was left; the mix stays what was picked last and
// the rings start afresh. Nothing while a picture shows or none was shown.
void BackToPicture();
bool CanGoBack();
// What the name line called the picture that gave way to the palette last; empty for none.
QString LastPictureTitle();

// Adds the colour picked last to the mixing sheet and shows the sheet ("Add to sheet", the
// A key); without a picked colour, only shows the sheet.
void AddToSheet();

// Whether the program may end: asks about a mixing sheet with unsaved changes. Always true
// without the extended mode.
bool MayEndProgram();

// The "MIX" box shows `picked`: its R G B label also gives the hexadecimal form, shown and
// selectable for copying, and the quality slider shows the mix again as it moves.
void MixShown(TColor picked);

} // namespace extended
