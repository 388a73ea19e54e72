#pragma once
// The composition root: every service of the station's process, made once when the toolkit's
// application exists and the application is named (the roster's files follow the name), and
// let go before it ends. Each screen gets what it runs on from here; nothing else in the
// station makes a service. UI thread.
#include "detection/scrfd_service.h"
#include "pages/capture/state/capture_models.h"
#include "pages/capture/state/capture_pipeline.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "pages/capture/state/frame_reviewer.h"
#include "photo/matting_service.h"
#include "roster/ocr/roster_ocr_service.h"
#include "roster/roster_service.h"
#include "speech/tts_service.h"
#include "storage/storage_service.h"
#include "update/update_service.h"
#include "widgets/thumb_cache.h"
#include "widgets/window_manager.h"

namespace quorvel {

class StationServices {
public:
    // Speaks through `speech`, or through the platform's engine when none is given.
    explicit StationServices(std::unique_ptr<TtsEngine> speech = nullptr);
    StationServices(const StationServices&) = delete;
    StationServices& operator=(const StationServices&) = delete;

    WindowManager& windows() { return m_windows; }
    ThumbCache& thumbs() { return m_thumbs; }
    RosterService& roster() { return m_roster; }
    TtsService& tts() { return m_tts; }

    // What the capture screen, the station's home, runs on.
    CaptureEnvironment captureEnvironment();

private:
    // In the order they depend on each other: each is let go before those it uses.
    WindowManager m_windows;
    ThumbCache m_thumbs;
    StorageService m_storage;
    RosterService m_roster;
    TtsService m_tts;
    UpdateService m_update;
    RosterOcrService m_rosterOcr;
    MattingService m_matting;
    CaptureModels m_captureModels;
    CaptureWarmUp m_warmUp;
    ScrfdService m_detector;
    ScrfdReviewer m_reviewer;
};

}  // namespace quorvel
