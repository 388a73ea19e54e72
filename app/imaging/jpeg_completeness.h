#pragma once
// Whether a JPEG holds all of its picture, judged by the decoder itself: libjpeg is run over
// the bytes at an eighth of the size (entropy decoding only, hardly any pixel work) and the
// file counts as cut when the decoder runs out of scan data, or when a progressive file's
// scans never deliver some coefficients. An end-of-image marker glued onto half a file
// does not make it whole.
#include <QByteArray>

namespace quorvel {

// True for a JPEG whose scan data ends before its last block: a header without any scan, a
// scan that stops early or a progressive picture missing its later scans. Other formats,
// JPEGs the decoder refuses outright and frames of more samples than a colour picture of
// kMaxPicturePixels give false (the refusal is reported where the picture is decoded).
bool jpegEndsEarly(const QByteArray& bytes);

}  // namespace quorvel
