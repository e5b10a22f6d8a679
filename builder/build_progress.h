// build_progress.h - the progress of a long build.
//
// Offers BuildProgress: fed by the archive writer after each data block (the
// bytes of the payload packed so far and in all, the files begun), it shows
// "compressing 12.3 of 45.6 MiB (27%), 3 of 10 files, 0:12 left" on
// standard error: on a terminal as one line rewritten in place, elsewhere as
// a plain line at every tenth of the way.  In automatic mode nothing is
// shown before the build has run for a second, so short builds stay quiet.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>

enum class ProgressMode { kAuto, kAlways, kNever };

class BuildProgress {
public:
    // `clock` gives seconds from any start (tests pass their own).
    BuildProgress(ProgressMode mode, FILE* out, bool terminal, int32_t fileCount,
                  std::function<double()> clock = nullptr);

    void Update(int64_t packed, int64_t total, int32_t files);
    // Ends the shown progress with the final state.
    void Finish();

    // For ArchiveWriterSettings::progress (context: the BuildProgress).
    static void Report(void* context, int64_t packed, int64_t total, int32_t files);

    // "12.3 of 45.6 MiB (27%), 3 of 10 files, 0:12 left" for the state at
    // `elapsed` seconds.
    static std::string Line(int64_t packed, int64_t total, int32_t files, int32_t fileCount, double elapsed);

private:
    void Show(bool final);

    ProgressMode mode_;
    FILE* out_;
    bool terminal_;
    int32_t fileCount_;
    std::function<double()> clock_;
    double start_;
    double lastDrawn_ = -1;
    int lastTenth_ = -1;
    bool shown_ = false;
    int64_t packed_ = 0, total_ = 0;
    int32_t files_ = 0;
};
