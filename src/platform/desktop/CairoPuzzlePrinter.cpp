/*
 * Draws the puzzles of a print job into a PDF with cairo functions that are looked up by name at
 * run time. WritePdf checks the job, takes the table of function pointers from Library, opens a
 * PDF surface on a temporary file, has DrawBoard and DrawCaption fill one place of the page per
 * puzzle, and renames the file at the end. The table is filled once per process, and its error
 * text has to be checked before a pointer in it is called. The drawing helpers share one cairo
 * context, so a colour, width or font set by one stays in force until another sets its own.
 */
#include "platform/desktop/CairoPuzzlePrinter.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace engine {

namespace {

// cairo and the libraries behind it (pixman, fontconfig, xcb) load with the first print rather
// than with the program, as libcurl does with the first request: most runs never print.
#define SUDOKU_CAIRO_FUNCTIONS(X)                                                                            \
    X(cairo_pdf_surface_create) X(cairo_pdf_surface_set_metadata) X(cairo_surface_status)                   \
    X(cairo_surface_finish) X(cairo_surface_destroy) X(cairo_status_to_string) X(cairo_create)               \
    X(cairo_status) X(cairo_destroy) X(cairo_show_page) X(cairo_set_line_cap) X(cairo_set_line_join)         \
    X(cairo_set_source_rgb) X(cairo_set_line_width) X(cairo_move_to) X(cairo_line_to) X(cairo_stroke)        \
    X(cairo_rectangle) X(cairo_set_font_face) X(cairo_set_font_size) X(cairo_text_extents)                   \
    X(cairo_show_text) X(cairo_font_face_status) X(cairo_font_face_destroy) X(cairo_toy_font_face_create)    \
    X(cairo_ft_font_face_create_for_pattern)
#define SUDOKU_FONTCONFIG_FUNCTIONS(X) X(FcPatternCreate) X(FcPatternAddString) X(FcPatternAddInteger) X(FcPatternDestroy)

struct Cairo {
// decltype does not evaluate its operand, so each pointer gets the type from the cairo or
// fontconfig header without the program having to link against the library.
#define SUDOKU_DECLARE(name) decltype(&::name) name = nullptr;
    SUDOKU_CAIRO_FUNCTIONS(SUDOKU_DECLARE)
    SUDOKU_FONTCONFIG_FUNCTIONS(SUDOKU_DECLARE)
#undef SUDOKU_DECLARE
    std::string error;  // why it could not be loaded
};

template <class F>
void Bind(void* handle, F& f, const char* name, bool& ok) {
    // `ok` gathers the result of a whole list: one missing function leaves it false, however many
    // later ones are found.
    f = reinterpret_cast<F>(dlsym(handle, name));
    ok = ok && f != nullptr;
}

const Cairo& Library() {
    static Cairo lib;
    static std::once_flag once;
    std::call_once(once, [] {
        // Never unloaded: fontconfig and cairo keep caches for the life of the process.
        void* cairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        // fontconfig is not tried after cairo has failed, so dlerror() below still tells of the
        // first failure.
        void* fontconfig = cairo ? dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!cairo || !fontconfig) {
            const char* why = dlerror();
            lib.error = std::string("cannot load cairo: ") + (why ? why : "unknown error");
            return;
        }
        bool ok = true;
// #name turns the list entry into the symbol to look up, so an entry has to be spelled exactly as
// the library exports it. Adding a name to the list both declares its pointer and loads it.
#define SUDOKU_LOAD_CAIRO(name) Bind(cairo, lib.name, #name, ok);
#define SUDOKU_LOAD_FONTCONFIG(name) Bind(fontconfig, lib.name, #name, ok);
        SUDOKU_CAIRO_FUNCTIONS(SUDOKU_LOAD_CAIRO)
        SUDOKU_FONTCONFIG_FUNCTIONS(SUDOKU_LOAD_FONTCONFIG)
#undef SUDOKU_LOAD_CAIRO
#undef SUDOKU_LOAD_FONTCONFIG
        if (!ok) lib.error = "cairo lacks a function this game uses";
    });
    return lib;
}

struct FaceDeleter {
    // unique_ptr calls this only for a non-null face, and faces are made through the same table,
    // so the pointer is already loaded.
    void operator()(cairo_font_face_t* f) const { Library().cairo_font_face_destroy(f); }
};
using Face = std::unique_ptr<cairo_font_face_t, FaceDeleter>;

// The font of a file; cairo loads and keeps it. The system's sans-serif when the file is unreadable.
Face LoadFace(const Cairo& c, const std::string& file, bool bold) {
    if (!file.empty() && access(file.c_str(), R_OK) == 0) {
        FcPattern* pattern = c.FcPatternCreate();
        c.FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
        // A font file may hold several faces; index 0 takes the first.
        c.FcPatternAddInteger(pattern, FC_INDEX, 0);
        Face face(c.cairo_ft_font_face_create_for_pattern(pattern));
        c.FcPatternDestroy(pattern);
        // cairo reports a failed face through its status. Such a face is released at the end of
        // this block and the sans-serif below takes its place.
        if (c.cairo_font_face_status(face.get()) == CAIRO_STATUS_SUCCESS) return face;
    }
    // `bold` matters only here; a font file brings its own weight.
    return Face(c.cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                             bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL));
}

// Draws `text` with its ink centred on (x, y).
void CentredText(const Cairo& c, cairo_t* cr, const std::string& text, double x, double y) {
    cairo_text_extents_t e;
    c.cairo_text_extents(cr, text.c_str(), &e);
    // The bearings run from the text origin to the ink, so they are subtracted too. With x = 100,
    // a bearing of 2 and a width of 10 the origin is 93, and the ink spans 95 to 105.
    c.cairo_move_to(cr, x - (e.x_bearing + e.width / 2), y - (e.y_bearing + e.height / 2));
    c.cairo_show_text(cr, text.c_str());
}

// The lines at `from`, `from + step`, ... below 9 cells, across and down.
void GridLines(const Cairo& c, cairo_t* cr, const BoardPlace& place, int from, int step) {
    // This only adds to the current path; the caller sets colour and width and strokes it. `from`
    // starts at 1 or more, which leaves the outer edge to the frame.
    for (int i = from; i < 9; i += step) {
        double at = i * place.side / 9;
        c.cairo_move_to(cr, place.x + at, place.y);
        c.cairo_line_to(cr, place.x + at, place.y + place.side);
        c.cairo_move_to(cr, place.x, place.y + at);
        c.cairo_line_to(cr, place.x + place.side, place.y + at);
    }
}

void DrawBoard(const Cairo& c, cairo_t* cr, const PrintedPuzzle& puzzle, const BoardPlace& place,
               cairo_font_face_t* digits) {
    double cell = place.side / 9;
    // Thin enough for a small board, still a clear line on a large one.
    double thin = std::clamp(place.side / 450, 0.45, 0.9);

    c.cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    c.cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    c.cairo_set_line_width(cr, thin);
    GridLines(c, cr, place, 1, 3);
    GridLines(c, cr, place, 2, 3);
    // Stroking also clears the path, so the grey lines are not drawn again in black below.
    c.cairo_stroke(cr);

    c.cairo_set_source_rgb(cr, 0, 0, 0);
    // A board 360 wide has thin lines of 360 / 450 = 0.8 and thick ones of 2.4. Drawn second, the
    // black lines cover the grey where they cross.
    c.cairo_set_line_width(cr, thin * 3);
    GridLines(c, cr, place, 3, 3);
    c.cairo_stroke(cr);
    c.cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    c.cairo_rectangle(cr, place.x, place.y, place.side, place.side);
    c.cairo_stroke(cr);

    c.cairo_set_font_face(cr, digits);
    c.cairo_set_font_size(cr, cell * 0.62);
    for (int i = 0; i < 81; ++i) {
        // Zero marks an empty cell. The others must be 1 to 9, as the value becomes a single
        // character.
        if (!puzzle.cells[i]) continue;
        std::string digit(1, static_cast<char>('0' + puzzle.cells[i]));
        // Cells run row by row: index 13 is column 4, row 1, centred 4.5 cells across and 1.5
        // down.
        CentredText(c, cr, digit, place.x + (i % 9 + 0.5) * cell, place.y + (i / 9 + 0.5) * cell);
    }
}

// "Hard · #105": the difficulty in bold and the id, centred under the board as one line.
void DrawCaption(const Cairo& c, cairo_t* cr, const PrintedPuzzle& puzzle, const BoardPlace& place,
                 cairo_font_face_t* regular, cairo_font_face_t* bold) {
    const std::string& head = puzzle.difficulty;
    std::string tail = puzzle.id.empty() ? "" : (head.empty() ? "" : "  \u00B7  ") + puzzle.id;
    cairo_text_extents_t headSize{}, tailSize{};
    c.cairo_set_font_size(cr, place.captionSize);
    c.cairo_set_font_face(cr, bold);
    // Extents are measured with the font that is set, so each part is measured in the face it is
    // later drawn in.
    c.cairo_text_extents(cr, head.c_str(), &headSize);
    c.cairo_set_font_face(cr, regular);
    c.cairo_text_extents(cr, tail.c_str(), &tailSize);
    // Advances, unlike ink widths, count the spaces around the dot. With advances of 40 and 20
    // around captionX = 300, the difficulty starts at 270 and the id part at 310.
    double x = place.captionX - (headSize.x_advance + tailSize.x_advance) / 2;
    c.cairo_set_source_rgb(cr, 0, 0, 0);
    c.cairo_set_font_face(cr, bold);
    c.cairo_move_to(cr, x, place.captionY);
    c.cairo_show_text(cr, head.c_str());
    c.cairo_set_font_face(cr, regular);
    c.cairo_move_to(cr, x + headSize.x_advance, place.captionY);
    c.cairo_show_text(cr, tail.c_str());
}

}  // namespace

bool CairoPuzzlePrinter::WritePdf(const PrintJob& job, const std::string& path, std::string& error) {
    if (!CheckPrintJob(job, error)) return false;
    const Cairo& c = Library();
    if (!c.error.empty()) {
        error = c.error;
        return false;
    }
    // Written beside the file and moved over it once whole, so a failure never leaves half a PDF.
    std::string part = path + ".part" + std::to_string(getpid());
    auto fail = [&](const std::string& why) {
        error = "cannot write " + path + ": " + why;
        std::remove(part.c_str());
        return false;
    };
    cairo_surface_t* surface = c.cairo_pdf_surface_create(part.c_str(), kPageWidth, kPageHeight);
    cairo_status_t status = c.cairo_surface_status(surface);
    // cairo returns a surface in an error state rather than null, so it still has to be destroyed.
    if (status != CAIRO_STATUS_SUCCESS) {
        c.cairo_surface_destroy(surface);
        return fail(c.cairo_status_to_string(status));
    }
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Sudoku");
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Sudoku");
    cairo_t* cr = c.cairo_create(surface);
    {
        Face regular = LoadFace(c, regularFont_, false);
        Face bold = LoadFace(c, boldFont_, true);
        std::vector<BoardPlace> places = PageLayout(job.perPage);
        for (std::size_t i = 0; i < job.puzzles.size(); ++i) {
            std::size_t slot = i % places.size();
            // A page is ended only when another puzzle needs a new one. With four places, puzzle 4
            // comes back to slot 0 and ends the first page; the call after the loop ends the last
            // page.
            if (i > 0 && slot == 0) c.cairo_show_page(cr);
            DrawBoard(c, cr, job.puzzles[i], places[slot], regular.get());
            DrawCaption(c, cr, job.puzzles[i], places[slot], regular.get(), bold.get());
        }
        c.cairo_show_page(cr);
    }
    // A context keeps its first error and ignores later drawing, so one check here covers all the
    // pages.
    status = c.cairo_status(cr);
    c.cairo_destroy(cr);
    // Finishing writes out the rest of the PDF and can itself fail, for example on a full disk, so
    // the surface is asked for its status only afterwards.
    c.cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = c.cairo_surface_status(surface);
    c.cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return fail(c.cairo_status_to_string(status));
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) return fail(ec.message());
    return true;
}

}  // namespace engine
