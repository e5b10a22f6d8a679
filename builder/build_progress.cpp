// Showing the progress of a build.
#include "builder/build_progress.h"

#include <chrono>

namespace {

const double kQuietSeconds = 1.0;     // automatic mode: nothing before this
const double kRedrawSeconds = 0.1;    // a terminal line is redrawn at most this often
const char kPrefix[] = "compressing ";
const char kClearToEnd[] = "\x1b[K";

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Minutes(double seconds)
{
    long s = static_cast<long>(seconds + 0.5);
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    return buffer;
}

}  // namespace

BuildProgress::BuildProgress(ProgressMode mode, FILE* out, bool terminal, int32_t fileCount,
                             std::function<double()> clock)
    : mode_(mode), out_(out), terminal_(terminal), fileCount_(fileCount),
      clock_(clock ? std::move(clock) : std::function<double()>(SteadySeconds)), start_(clock_()) {}

std::string BuildProgress::Line(int64_t packed, int64_t total, int32_t files, int32_t fileCount, double elapsed)
{
    static const struct {
        int64_t size;
        const char* unit;
    } kUnits[] = {{int64_t(1) << 30, "GiB"}, {int64_t(1) << 20, "MiB"}, {int64_t(1) << 10, "KiB"}};
    int64_t unit = 1;
    const char* name = "bytes";
    for (const auto& u : kUnits) {
        if (total >= u.size) {
            unit = u.size;
            name = u.unit;
            break;
        }
    }
    int percent = total > 0 ? static_cast<int>(packed * 100 / total) : 100;
    char buffer[160];
    if (unit == 1)
        snprintf(buffer, sizeof buffer, "%lld of %lld %s (%d%%), %d of %d files", static_cast<long long>(packed),
                 static_cast<long long>(total), name, percent, files, fileCount);
    else
        snprintf(buffer, sizeof buffer, "%.1f of %.1f %s (%d%%), %d of %d files", double(packed) / unit,
                 double(total) / unit, name, percent, files, fileCount);
    std::string line = buffer;
    if (packed >= total)
        line += ", " + Minutes(elapsed) + " in all";
    else if (packed > 0 && elapsed >= kQuietSeconds)
        line += ", " + Minutes(elapsed * double(total - packed) / double(packed)) + " left";
    return line;
}

void BuildProgress::Report(void* context, int64_t packed, int64_t total, int32_t files)
{
    static_cast<BuildProgress*>(context)->Update(packed, total, files);
}

void BuildProgress::Update(int64_t packed, int64_t total, int32_t files)
{
    packed_ = packed;
    total_ = total;
    files_ = files;
    if (mode_ == ProgressMode::kNever)
        return;
    double now = clock_();
    if (mode_ == ProgressMode::kAuto && now - start_ < kQuietSeconds)
        return;
    if (terminal_) {
        if (lastDrawn_ < 0 || now - lastDrawn_ >= kRedrawSeconds) {
            lastDrawn_ = now;
            Show(false);
        }
        return;
    }
    int tenth = total > 0 ? static_cast<int>(packed * 10 / total) : 10;
    if (tenth != lastTenth_) {
        lastTenth_ = tenth;
        Show(false);
    }
}

void BuildProgress::Show(bool final)
{
    std::string line = kPrefix + Line(packed_, total_, files_, fileCount_, clock_() - start_);
    if (terminal_)
        fprintf(out_, "\r%s%s%s", line.c_str(), kClearToEnd, final ? "\n" : "");
    else
        fprintf(out_, "%s\n", line.c_str());
    fflush(out_);
    shown_ = true;
}

void BuildProgress::Finish()
{
    // Only a progress that was shown is completed; the last plain line
    // may already be the whole.
    if (!shown_ || (!terminal_ && lastTenth_ == 10 && packed_ >= total_))
        return;
    Show(true);
}
