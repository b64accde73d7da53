#pragma once

#include <vector>

// A grid over a picture, for transferring a drawing: its lines in the picture's own pixels,
// and where they fall in a view of it, zoomed and panned.
namespace workspace {

inline constexpr int kMostGridCells = 100; // a direction

struct GridShape {
    enum class Kind { Cells, Squares };
    Kind kind = Kind::Cells;
    int columns = 3; // Cells: the picture split into columns × rows equal cells
    int rows = 3;
    double side = 100.0; // Squares: cells `side` picture pixels square, from the top left
};

// The x of each vertical line and the y of each horizontal one, ascending, the picture's
// edges included. Columns and rows are held to 1 … 100; squares are made larger where more
// than 100 would cross the picture's longer side.
struct GridLines {
    std::vector<double> x;
    std::vector<double> y;
};
GridLines LinesOf(const GridShape& shape, double width, double height);

// The view pixel column (or row) of each of `lines` for a view whose first pixel shows
// picture coordinate `origin` at `scale` view pixels a picture pixel: the lines within the
// view's `size` pixels only, rounded to the pixel whose area holds them.
std::vector<int> LinesInView(const std::vector<double>& lines, double origin, double scale,
                             int size);

} // namespace workspace
