#pragma once
// The decoded photos of the capture screen's strip, shared by its tiles: at most a budget of
// bytes (by default about 40 tiles of 240 × 320 pixels), the least recently painted going
// first. Memory thus stays the same whatever the number of photos in the folder; a tile whose
// photo was dropped decodes it again when it is next painted. UI thread only.
#include <QCache>
#include <QImage>
#include <QString>

namespace quorvel {

class ThumbCache {
public:
    static constexpr qsizetype kBudgetBytes = 12 * 1024 * 1024;

    explicit ThumbCache(qsizetype budgetBytes = kBudgetBytes);

    // The image decoded for this key, or a null image; a found one counts as just used.
    QImage find(const QString& key);
    // Keeps the image, dropping the least recently used ones beyond the budget. An image
    // larger than the whole budget is not kept.
    void insert(const QString& key, const QImage& image);
    qsizetype bytes() const { return m_images.totalCost(); }

    // One version of a photo file: its path, size and modification time. A photo replaced
    // under the same name (a student photographed again) gets a new key.
    static QString keyOf(const QString& path);

private:
    QCache<QString, QImage> m_images;  // cost: the image's bytes
};

}  // namespace quorvel
