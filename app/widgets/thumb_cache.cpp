/*
 * Adapts QCache to decoded photos, charging each image its size in bytes, so the budget bounds
 * pixel memory and not the number of entries.
 */
#include "widgets/thumb_cache.h"

#include <QDateTime>
#include <QFileInfo>

namespace quorvel {

ThumbCache::ThumbCache(qsizetype budgetBytes) : m_images(budgetBytes) {}

QImage ThumbCache::find(const QString& key) {
    const QImage* image = m_images.object(key);
    return image ? *image : QImage();
}

void ThumbCache::insert(const QString& key, const QImage& image) {
    // The cache owns this heap copy and deletes it.
    m_images.insert(key, new QImage(image), image.sizeInBytes());
}

QString ThumbCache::keyOf(const QString& path) {
    const QFileInfo info(path);
    return path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

}  // namespace quorvel
