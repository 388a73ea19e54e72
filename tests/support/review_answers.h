#pragma once
// Records what a ScrfdService answers, in arrival order, for the detection tests: one entry per
// frame, the face checks that follow an answer kept in its entry.
#include <QList>
#include <QStringList>

#include "frames.h"
#include "detection/scrfd_service.h"

namespace quorvel::test {

struct Answer {
    bool ok = false;  // onReview (true) or onReviewError (false)
    std::vector<DetectedFace> faces;
    double brightness = 0;
    double sharpness = 0;
    int ms = -1;
    QString error;
    bool checksFollow = false;
    std::optional<LiveChecks> checks;  // filled in when the checks that follow arrive
};

// Installs its callbacks on the service while it lives and clears them when it goes, as the
// capture screen does when it is disposed.
class Answers {
public:
    explicit Answers(ScrfdService& service) : m_service(service) { attach(); }
    ~Answers() {
        m_service.onReview = nullptr;
        m_service.onChecks = nullptr;
        m_service.onReviewError = nullptr;
    }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    void attach() {
        m_service.onReview = [this](const std::vector<DetectedFace>& faces, double brightness,
                                   double sharpness, int ms, bool checksFollow) {
            list.append({true, faces, brightness, sharpness, ms, {}, checksFollow, std::nullopt});
        };
        m_service.onChecks = [this](const LiveChecks& checks, int) {
            if (list.isEmpty())
                return;  // of a frame answered before these answers were attached
            if (list.last().checksFollow && !list.last().checks)
                list.last().checks = checks;
            else
                list.append({false, {}, 0, 0, -1, QStringLiteral("checks nobody awaited"), false, checks});
        };
        m_service.onReviewError = [this](const QString& text) {
            list.append({false, {}, 0, 0, -1, text, false, std::nullopt});
        };
    }

    void review(const Frame& frame) { m_service.review(frame.bytes, frame.width, frame.height); }

    QStringList errors() const {
        QStringList texts;
        for (const Answer& answer : list)
            if (!answer.ok)
                texts.append(answer.error);
        return texts;
    }
    qsizetype results() const { return list.size() - errors().size(); }

    QList<Answer> list;

private:
    ScrfdService& m_service;
};

}  // namespace quorvel::test
