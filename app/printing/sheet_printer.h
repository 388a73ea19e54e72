#pragma once
// Printing a composed sheet on one of the system's printers at its true size: the printer's
// paper is set to the sheet's size, the whole page is used (no margins) and the sheet's pixels
// go onto it at 300 dpi, never scaled to the printer's default paper. UI thread: Qt's printer
// objects belong to it.
#include "models/sheet_print_job.h"

class QPrinter;

namespace quorvel {

PrinterChoice systemPrinters();

// Sends the sheets to the printer as one job, a page per sheet. Throws std::runtime_error with
// the operator-facing reason: "未找到打印机，请先在系统中添加打印机" when there is none, or why
// the job could not be made.
void printSheet(const SheetPrintJob& job);

// The job's sheets on `printer` (a system printer, or a PDF file): its paper and copies set
// from the job, a page per sheet. Throws as printSheet, every sheet read before any page is
// begun.
void printSheetsOn(QPrinter& printer, const SheetPrintJob& job);

}  // namespace quorvel
