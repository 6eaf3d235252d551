#pragma once

#include <QImage>
#include <QSize>

namespace lapwire::ui {

// Resizes `source` to exactly `size` (aspect not kept) with a Lanczos-3 filter (sinc windowed by
// sinc, three lobes), in two separable passes like ImageMagick's `-filter Lanczos -resize WxH!`.
//
// Colour channels are weighted by alpha while filtering (so fully transparent pixels lend no
// colour to their neighbours) and divided by the summed alpha weight afterwards; the result is
// straight (non-premultiplied) ARGB32. Values are clamped after each pass, which cuts the
// filter's overshoot the same way an 8/16-bit pipeline does.
//
// A null source or an empty size gives a null image.
QImage lanczos_resize(const QImage& source, QSize size);

}  // namespace lapwire::ui
