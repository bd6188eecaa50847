#pragma once

#include "core/savefile.h"

#include <QByteArray>
#include <QString>

class QImage;

namespace lanqi {

// All writers save through saveFile: a failed write (a full disk, an I/O
// error) never leaves a truncated picture and never destroys the previous one.

// Writes the picture as a BMP file; true when the file is in place. The
// render picture in the work folder is Keep::Scratch.
bool saveBmp(const QImage &image, const QString &path, SaveError *error = nullptr, Keep keep = Keep::Synced);

// Writes the picture as a JPEG of the given quality (0 to 100); true when
// the file is in place.
bool saveJpg(const QImage &image, const QString &path, int quality, SaveError *error = nullptr);
// The JPEG file's bytes, made in memory; empty when the picture is null.
QByteArray jpegBytes(const QImage &image, int quality);

// Reads the picture at bmpPath and writes it to jpgPath as a JPEG of the
// given quality (0 to 100); true exactly when the JPEG was written.
bool BmpFileToJpg(const QString &bmpPath, const QString &jpgPath, int quality, SaveError *error = nullptr);

} // namespace lanqi
