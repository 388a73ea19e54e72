#include "imaging/jpeg_completeness.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared before it
#include <jerror.h>
#include <jpeglib.h>
#include <vector>

#include "imaging/image_codec.h"

namespace quorvel {

namespace {

// libjpeg reports through its error manager; this one remembers whether the decoder ran
// out of data and leaves the decode by a jump (libjpeg's own way out of a failure).
struct DecodeWatch {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf escape;
    bool ranOut = false;
};

DecodeWatch& watchOf(j_common_ptr info) { return *reinterpret_cast<DecodeWatch*>(info->err); }

[[noreturn]] void onError(j_common_ptr info) { std::longjmp(watchOf(info).escape, 1); }

void onMessage(j_common_ptr info, int level) {
    DecodeWatch& watch = watchOf(info);
    // Level −1 is a warning; these two mean the entropy-coded data stopped short (a marker
    // where data was due, or the end of the bytes). Other warnings (stray bytes before a
    // marker, which some cameras write) leave the picture whole.
    const int code = watch.manager.msg_code;
    if (level < 0 && (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF)) {
        watch.ranOut = true;
        std::longjmp(watch.escape, 1);
    }
}

void quiet(j_common_ptr) {}

// For a progressive picture: true when some coefficient of some component never arrived
// or never got its last refinement. Valid once the whole file is absorbed.
bool coefficientsMissing(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode || !info.coef_bits)
        return false;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0)
                return true;
    return false;
}

}  // namespace

bool jpegEndsEarly(const QByteArray& bytes) {
    if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
        return false;
    jpeg_decompress_struct info{};
    DecodeWatch watch{};
    info.err = jpeg_std_error(&watch.manager);
    watch.manager.error_exit = onError;
    watch.manager.emit_message = onMessage;
    watch.manager.output_message = quiet;
    std::vector<JSAMPLE> row;
    // Set between the jump's start and its landing: volatile keeps it out of a register.
    volatile bool missing = false;
    if (setjmp(watch.escape) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        // A frame larger than the station decodes is refused where it is decoded: absorbing
        // its coefficients here would take gigabytes. The bound is what the largest colour
        // picture the station decodes takes (three components), also for a frame of more.
        const qint64 samples = qint64(info.image_width) * qint64(info.image_height) * info.num_components;
        if (samples <= kMaxPicturePixels * 3) {
            info.scale_num = 1;
            info.scale_denom = 8;
            info.dct_method = JDCT_IFAST;
            info.do_fancy_upsampling = FALSE;
            // A progressive picture is absorbed whole here; a sequential one while its rows
            // are read below.
            jpeg_start_decompress(&info);
            missing = coefficientsMissing(info);
            row.resize(std::size_t(info.output_width) * std::size_t(info.output_components));
            JSAMPROW rows[1] = {row.data()};
            while (!missing && info.output_scanline < info.output_height)
                jpeg_read_scanlines(&info, rows, 1);
            // Reading on to the end marker: a file cut right after its last scan data is cut
            // too (whether the rows above already needed those bytes depends on the picture).
            if (!missing)
                jpeg_finish_decompress(&info);
        }
    }
    jpeg_destroy_decompress(&info);
    return watch.ranOut || missing;
}

}  // namespace quorvel
