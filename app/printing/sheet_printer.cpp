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
    QImageReader reader(job.sheetPath);
    reader.setAutoTransform(false);
    const QImage sheet = reader.read();
    if (sheet.isNull())
        fail(QStringLiteral("无法读取排版文件 %1").arg(job.sheetPath));

    QPrinter printer(info, QPrinter::HighResolution);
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
    const QSizeF size(sheet.width() * scale, sheet.height() * scale);
    const QRectF page = printer.paperRect(QPrinter::DevicePixel);
    painter.drawImage(QRectF(page.center() - QPointF(size.width(), size.height()) / 2, size), sheet);
    if (!painter.end())
        fail(QStringLiteral("打印任务未能提交到打印机 %1").arg(job.printer));
}

}  // namespace quorvel
