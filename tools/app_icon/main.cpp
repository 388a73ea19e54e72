// Writes the product's icon as an icon file with seven sizes, each PNG-compressed (the icon
// format Windows 10 reads for every size), all drawn from the same drawing.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QtEndian>
#include <cstdio>

#include "app_icon_drawing.h"

namespace {

// Packs the application icon into a single file by joining a six-byte header, a 16-byte directory
// entry per size and then the images themselves. main takes the output path, iconFile builds the
// bytes in memory, and the two append helpers fix the byte order of the numbers. The directory and
// the image data follow the order of this array, so an entry and its image match by index.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Converts first and then copies the raw bytes, so the result is the same on a big-endian host.
void appendLe16(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void appendLe32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

QByteArray iconFile() {
    QList<QByteArray> images;
    for (int size : kSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG stores colour that is not multiplied by alpha, while the drawing comes
        // premultiplied.
        drawAppIcon(size).convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        images.append(png);
    }
    const int count = static_cast<int>(images.size());
    QByteArray out;
    appendLe16(out, 0);  // reserved
    appendLe16(out, 1);  // icon
    appendLe16(out, static_cast<quint16>(count));
    // Image data starts right after the directory: with seven sizes, the first offset is 6 + 16 *
    // 7 = 118. The loop then advances it by the length of each image.
    quint32 offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        const int size = kSizes[i];
        out.append(char(size >= 256 ? 0 : size));  // width, 0 meaning 256
        out.append(char(size >= 256 ? 0 : size));  // height
        out.append(char(0));                       // no palette
        out.append(char(0));                       // reserved
        appendLe16(out, 1);                        // colour planes
        appendLe16(out, 32);                       // bits per pixel
        appendLe32(out, static_cast<quint32>(images[i].size()));
        appendLe32(out, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images)
        out.append(image);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is built, because that is when Qt picks its
    // platform plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_icon OUTPUT.ico\n");
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
    // leaves an existing icon as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(iconFile()) < 0 || !file.commit()) {
        std::fprintf(stderr, "app_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
