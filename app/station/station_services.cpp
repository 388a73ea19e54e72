/*
 * Builds the station's services in one go and passes the capture screen those it needs.
 */
#include "station/station_services.h"

#include "core/paths.h"
#include "inference/face_detector.h"
#include "inference/face_mesh.h"
#include "inference/iris_landmark.h"

namespace quorvel {

// Members are built in the header's order, not this list's: m_detector must stay declared before
// m_reviewer.
StationServices::StationServices(std::unique_ptr<TtsEngine> speech)
    : m_storage(photoRoot()), m_tts(std::move(speech)), m_warmUp(m_matting, m_captureModels), m_detector(scrfdModelPath(), faceMeshModelPath(), irisModelPath()), m_reviewer(m_detector) {}

CaptureEnvironment StationServices::captureEnvironment() {
    return CaptureEnvironment::station(
        {m_storage, m_roster, m_tts, m_reviewer, m_matting, m_captureModels, m_warmUp, m_rosterOcr, m_update});
}

}  // namespace quorvel
