#include "platform/report/PdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

#include "platform/rtl/Exceptions.h"

namespace payrun::platform::report {

namespace {

constexpr double MarginPt = 36.0;

struct TSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct TCairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct TFontDeleter {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
struct TObjectDeleter {
  void operator()(void* o) const { g_object_unref(o); }
};

}  // namespace

void WritePdf(const TReportPages& pages, const std::string& path) {
  std::unique_ptr<cairo_surface_t, TSurfaceDeleter> surface(
      cairo_pdf_surface_create(path.c_str(), PageWidthPt, PageHeightPt));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw rtl::EPayrunError("Cannot write the report file " + path);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, pages.Title().c_str());
  std::unique_ptr<cairo_t, TCairoDeleter> cr(cairo_create(surface.get()));
  std::unique_ptr<PangoFontDescription, TFontDeleter> font(pango_font_description_from_string(ReportFont));
  std::unique_ptr<PangoLayout, TObjectDeleter> layout(pango_cairo_create_layout(cr.get()));
  // PDF units are points: at pango's default of 96 dots per inch a 9 point
  // font would be drawn a third larger and the lines would run off the page.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 72.0);
  pango_layout_context_changed(layout.get());
  pango_layout_set_font_description(layout.get(), font.get());

  for (int page = 0; page < pages.PageCount(); ++page) {
    double y = MarginPt;
    for (const std::string& line : pages.PageLines(page)) {
      // An empty line still takes the height of one.
      pango_layout_set_text(layout.get(), line.empty() ? " " : line.c_str(), -1);
      int width = 0;
      int height = 0;
      pango_layout_get_size(layout.get(), &width, &height);
      cairo_move_to(cr.get(), MarginPt, y);
      pango_cairo_show_layout(cr.get(), layout.get());
      y += static_cast<double>(height) / PANGO_SCALE;
    }
    cairo_show_page(cr.get());
  }
  cr.reset();
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw rtl::EPayrunError("Cannot write the report file " + path);
}

}  // namespace payrun::platform::report

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its font cache until the process ends; the leak checker
// of sanitized builds is told so rather than reporting it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango\n";
}
#endif
