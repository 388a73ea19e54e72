#pragma once
// Photos that could not be saved into the photo folder, kept so that no capture is lost.
#include <QByteArray>
#include <QString>

namespace quorvel {

// The folder for them: "unsaved" in the application-support directory.
QString unsavedPhotoFolder();

// Writes the bytes into `folder` under `name` ("name_2.jpg", "name_3.jpg" … when earlier
// unsaved photos hold the name, which are never replaced) and returns the written path with
// the platform's separators; "" when even that fails. Any thread.
QString keepUnsavedPhoto(const QString& folder, const QString& name, const QByteArray& bytes);

}  // namespace quorvel
