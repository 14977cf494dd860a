#pragma once
// Paints a built report (the page model of report.h) with QPainter: on the
// default printer without a dialog, into a PDF file, or in the modal print
// preview. Where the pages go is one replaceable output, so tests never
// reach a printer or open a dialog.
#include "platform/report.h"

class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace Report {

// Paints every page on a paged device whose page size is the document's
// paper; false when the painter cannot start on it.
bool paint(const Document &doc, QPagedPaintDevice *device);
// Paints one page on a painter whose device has the document's paper size.
void paintPage(QPainter &painter, const Document &doc, int page);

// Writes the document as a PDF file with the document's paper size.
bool writePdf(const Document &doc, const QString &path, QString *error = nullptr);

class Output
{
public:
    virtual ~Output() = default;
    // Prints on the default printer without a print dialog; false with a
    // reason the user can read when there is no printer or it cannot start.
    virtual bool print(const Document &doc, QString *error) = 0;
    // Shows the modal preview; returns when the user has closed it.
    virtual void preview(const Document &doc, QWidget *parent) = 0;
};

// The system's default printer and Qt's print preview dialog.
class PrinterOutput : public Output
{
public:
    bool print(const Document &doc, QString *error) override;
    void preview(const Document &doc, QWidget *parent) override;
};

// The output in use: the printer unless another was set (tests set their
// own). setOutput(nullptr) goes back to the printer; the caller keeps
// ownership of what it sets.
Output *output();
void setOutput(Output *output);

}  // namespace Report
