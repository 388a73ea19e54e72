#pragma once
// The product's icon, one drawing for every size: a portrait inside the framing guides on the
// station's blue.
#include <QImage>

// The icon drawn at size x size pixels, transparent outside its rounded square.
QImage drawAppIcon(int size);
