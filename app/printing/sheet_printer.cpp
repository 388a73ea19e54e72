#include "printing/sheet_printer.h"

#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace quorvel {

namespace {

constexpr int kSheetDpi = 300;

[[noreturn]] void fail(const QString& reason) { throw std::runtime_error(reason.toStdString()); }

}  // namespace

PrinterChoice systemPrinters() {
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

void printSheet(const SheetPrintJob& job) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(job.printer);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        fail(QStringLiteral("未找到打印机，请先在系统中添加打印机"));
    if (info.isNull())
        fail(QStringLiteral("找不到打印机 %1").arg(job.printer));
    QPrinter printer(info, QPrinter::HighResolution);
    printSheetsOn(printer, job);
}

void printSheetsOn(QPrinter& printer, const SheetPrintJob& job) {
    if (job.sheetPaths.isEmpty())
        fail(QStringLiteral("没有要打印的排版"));
    // Each sheet is decoded when its page comes (an A4 sheet is 35 MB decoded); one that does
    // not decode then cancels the job instead of leaving a part of it printed.
    auto readSheet = [](const QString& path) {
        QImageReader reader(path);
        reader.setAutoTransform(false);
        return reader.read();
    };
    for (const QString& path : job.sheetPaths)
        if (!QImageReader(path).canRead())
            fail(QStringLiteral("无法读取排版文件 %1").arg(path));

    printer.setResolution(kSheetDpi);
    printer.setFullPage(true);
    printer.setCopyCount(qMax(1, job.copies));
    printer.setDocName(QStringLiteral("Quorvel 排版"));
    // The paper is the sheet's own, exactly: no standard size that is merely close.
    const QSizeF portrait(qMin(job.paperMm.width(), job.paperMm.height()),
                          qMax(job.paperMm.width(), job.paperMm.height()));
    const QPageSize paper(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const QPageLayout layout(paper,
                             job.paperMm.width() > job.paperMm.height() ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!printer.setPageLayout(layout))
        fail(QStringLiteral("打印机 %1 不支持 %2×%3 毫米的纸张")
                 .arg(job.printer)
                 .arg(job.paperMm.width())
                 .arg(job.paperMm.height()));

    QPainter painter;
    if (!painter.begin(&printer))
        fail(QStringLiteral("打印机 %1 无法开始打印任务").arg(job.printer));
    // One sheet pixel is one printer dot at 300 dpi: the sheet's millimetres stay millimetres,
    // centred on the paper (a 152 × 102 mm sheet on 4 × 6 inches loses a fraction of a
    // millimetre of its white margin).
    const double scale = double(printer.resolution()) / kSheetDpi;
    const QRectF page = printer.paperRect(QPrinter::DevicePixel);
    for (qsizetype i = 0; i < job.sheetPaths.size(); ++i) {
        const QImage sheet = readSheet(job.sheetPaths[i]);
        if (sheet.isNull() || (i > 0 && !printer.newPage())) {
            printer.abort();
            painter.end();
            fail(sheet.isNull() ? QStringLiteral("无法读取排版文件 %1").arg(job.sheetPaths[i])
                                : QStringLiteral("打印任务未能提交到打印机 %1").arg(job.printer));
        }
        const QSizeF size(sheet.width() * scale, sheet.height() * scale);
        painter.drawImage(QRectF(page.center() - QPointF(size.width(), size.height()) / 2, size), sheet);
    }
    if (!painter.end())
        fail(QStringLiteral("打印任务未能提交到打印机 %1").arg(job.printer));
}

}  // namespace quorvel
