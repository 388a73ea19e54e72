#pragma once
// The framing guides over the live preview — border, corner marks, head-top dashes, head oval,
// shoulder curve — in the guide colour, and the outline of the judged face when both a face
// and the size of the picture it was found in are known.
#include <QImage>
#include <QPainter>
#include <functional>
#include <optional>

#include "models/detected_face.h"
#include "pages/capture/state/capture_values.h"

namespace quorvel {

class FramePainter {
public:
    using ColorFunction = std::function<QRgb(const UiState&)>;
    // How far past the box its guide strokes reach: half the widest pen, plus antialiasing.
    static constexpr int kStrokeReach = 3;

    // `picture`: the size of the analysis image the face was found in (empty: none shown), which
    // the preview shows covering the box.
    FramePainter(const std::optional<DetectedFace>& face, QSize picture, const UiState& state,
                 ColorFunction guideColor)
        : m_face(face), m_picture(picture), m_state(state), m_guideColor(std::move(guideColor)) {}

    // The guides and the face outline over a box of `size` at the painter's origin.
    void paint(QPainter& painter, QSizeF size) const;
    // The two parts of paint(): the guides depend only on the box's size and the guide
    // colour, so the live view keeps them as an image (guide_layer.h).
    static void paintGuides(QPainter& painter, QSizeF size, QColor guide);
    void paintFace(QPainter& painter, QSizeF size) const;
    QRgb guideColor() const { return m_guideColor(m_state); }

private:
    const std::optional<DetectedFace>& m_face;
    QSize m_picture;
    const UiState& m_state;
    ColorFunction m_guideColor;
};

}  // namespace quorvel
