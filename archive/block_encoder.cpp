// The block encoder: binary-tree match finding over the whole input and a
// shortest-path parse over the format's exact bit costs.
//
// The input is parsed in chunks of up to kChunkSize positions. For each
// position the parse knows the cheapest way to reach it ending in a match or
// byte run and ending in a literal run. Literal runs are costed exactly: the
// price of a run depends on its length only through the width class of its
// count, so for each class the best start is a sliding-window minimum. A
// match or byte run of kNiceLength[level] bytes or more is taken as it
// stands and extended as far as it goes: the chunk is closed before it and a
// new one opened after it, which keeps long repeats (zero fill, duplicated
// files) linear in time.

#include "archive/block_encoder.h"

#include <stdint.h>
#include <string.h>

#include "archive/block_codec.h"
#include "core/nr_memory.h"
#include "core/nr_string.h"

namespace {

const int32_t kMaxInputLength = 2147483647 - 2;
const uint32_t kChunkSize = 1 << 15;
const uint32_t kNone = 0xFFFFFFFFu;
const uint32_t kInfinite = 0x7FFFFFFFu;
const uint32_t kMinMatch = 4;
const uint32_t kMinDistance = 4;
const uint32_t kMinRun = 3;

// Field shapes (base width, step, bias) of the token numbers.
struct NumberShape {
    unsigned base, step, bias;
};
const NumberShape kLiteralCount = {2, 2, 1};
const NumberShape kMatchLength = {2, 1, 4};
const NumberShape kDistance = {12, 2, 4};
const NumberShape kRunCount = {1, 1, 3};

// Literal runs by width class of their count: class b holds runs of up to
// 4^(b+1) bytes; longer stretches are split (and joined again on output
// when they touch).
const int kLiteralClasses = 7;
const uint32_t kLiteralClassMax[kLiteralClasses] = {4, 16, 64, 256, 1024, 4096, 16384};

// Per level: tree nodes visited per position, and the length from which a
// match or run is taken without weighing alternatives.
const uint32_t kTreeDepth[10] = {0, 4, 8, 12, 16, 24, 32, 48, 64, 96};
const uint32_t kNiceLength[10] = {0, 16, 24, 32, 48, 64, 96, 160, 224, 273};

inline unsigned BitLength(uint64_t v)
{
    return v == 0 ? 0 : 64 - unsigned(__builtin_clzll(v));
}

// Ones of V(shape) for the value: the fewest that make the field wide enough.
inline unsigned NumberOnes(uint64_t value, const NumberShape& shape)
{
    unsigned bits = BitLength(value);
    return bits <= shape.base ? 0 : (bits - shape.base + shape.step - 1) / shape.step;
}

inline unsigned NumberWidth(unsigned ones, const NumberShape& shape)
{
    unsigned width = shape.base + ones * shape.step;
    return width > 32 ? 32 : width;
}

inline unsigned NumberBits(uint64_t quantity, const NumberShape& shape)
{
    unsigned ones = NumberOnes(quantity - shape.bias, shape);
    return ones + 1 + NumberWidth(ones, shape);
}

inline uint32_t Load32(const unsigned char* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Owning scratch array from the installer heap.
template <typename T>
class Scratch {
public:
    explicit Scratch(size_t n) : p_(static_cast<T*>(MemAlloc(n * sizeof(T) + 1))) {}
    ~Scratch() { MemFree(p_); }
    T& operator[](size_t i) { return p_[i]; }
    T* Get() { return p_; }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

private:
    T* p_;
};

// LSB-first bit writer into a growing heap buffer.
class BitSink {
public:
    BitSink() : capacity_(4096), size_(0), acc_(0), count_(0)
    {
        bytes_ = static_cast<unsigned char*>(MemAlloc(capacity_));
    }
    ~BitSink() { MemFree(bytes_); }

    // Room for `bytes` more output bytes (plus the accumulator's flush).
    void Reserve(size_t bytes)
    {
        size_t need = size_ + bytes + 16;
        if (need <= capacity_)
            return;
        size_t grown = capacity_ + capacity_ / 2;
        capacity_ = grown > need ? grown : need;
        bytes_ = static_cast<unsigned char*>(MemRealloc(bytes_, capacity_));
    }

    void PutWord(uint32_t v)
    {
        memcpy(bytes_ + size_, &v, 4);
        size_ += 4;
    }

    // value < 2^width, width <= 32.
    void Put(uint32_t value, unsigned width)
    {
        acc_ |= uint64_t(value) << count_;
        count_ += width;
        if (count_ >= 32) {
            PutWord(uint32_t(acc_));
            acc_ >>= 32;
            count_ -= 32;
        }
    }

    void PutNumber(uint64_t quantity, const NumberShape& shape)
    {
        uint64_t value = quantity - shape.bias;
        unsigned ones = NumberOnes(value, shape);
        if (ones > 0)
            Put((1u << ones) - 1, ones);  // ones <= 31 for 32-bit values
        Put(0, 1);
        Put(uint32_t(value), NumberWidth(ones, shape));
    }

    void PutBytes(const unsigned char* p, uint32_t n)
    {
        uint32_t i = 0;
        for (; i + 4 <= n; i += 4)
            Put(Load32(p + i), 32);
        for (; i < n; ++i)
            Put(p[i], 8);
    }

    // Pads the last byte with zero bits; returns the buffer's byte count.
    size_t Finish()
    {
        while (count_ > 0) {
            bytes_[size_++] = static_cast<unsigned char>(acc_);
            acc_ >>= 8;
            count_ = count_ > 8 ? count_ - 8 : 0;
        }
        return size_;
    }

    // Hands the buffer over (MemFree'able); the sink is left without one.
    unsigned char* Release()
    {
        unsigned char* p = bytes_;
        bytes_ = nullptr;
        return p;
    }

private:
    unsigned char* bytes_;
    size_t capacity_;
    size_t size_;
    uint64_t acc_;
    unsigned count_;
};

struct Candidate {
    uint32_t length;
    uint32_t distance;
};

class Encoder {
public:
    Encoder(const unsigned char* data, uint32_t size, int level, BitSink& sink)
        : data_(data),
          size_(size),
          depth_(kTreeDepth[level]),
          nice_(kNiceLength[level]),
          hashBits_(HashBitsFor(size)),
          head_(size_t(1) << hashBits_),
          left_(size > 0 ? size : 1),
          right_(size > 0 ? size : 1),
          mCost_(kChunkSize + 1),
          mLength_(kChunkSize + 1),
          mDistance_(kChunkSize + 1),
          bestCost_(kChunkSize + 1),
          lStart_(kChunkSize + 1),
          endsInLiteral_(kChunkSize + 1),
          queue_(size_t(kLiteralClasses) * (kChunkSize + 1)),
          tokens_(kChunkSize + 1),
          sink_(sink),
          pendingStart_(0),
          pendingLength_(0)
    {
        memset(head_.Get(), 0xFF, (size_t(1) << hashBits_) * sizeof(uint32_t));
        for (unsigned bits = 0; bits <= 32; ++bits) {
            uint64_t v = bits == 0 ? 0 : (uint64_t(1) << (bits - 1));
            distanceCost_[bits] = NumberBits(v + kDistance.bias, kDistance);
        }
        for (uint32_t len = 0; len <= kMaxParsedLength; ++len) {
            matchLengthCost_[len] = len < kMinMatch ? kInfinite : NumberBits(len, kMatchLength);
            runCost_[len] = len < kMinRun ? kInfinite : 2 + 8 + NumberBits(len, kRunCount);
        }
    }

    void Run()
    {
        uint32_t start = 0;
        while (start < size_)
            start = ParseChunk(start);
        FlushLiterals();
    }

private:
    static const uint32_t kMaxParsedLength = 320;  // >= every kNiceLength

    static unsigned HashBitsFor(uint32_t size)
    {
        unsigned bits = BitLength(size);
        if (bits < 12)
            bits = 12;
        if (bits > 22)
            bits = 22;
        return bits;
    }

    uint32_t Hash(uint32_t pos) const
    {
        return (Load32(data_ + pos) * 2654435761u) >> (32 - hashBits_);
    }

    uint32_t MatchLength(uint32_t a, uint32_t b, uint32_t limit) const
    {
        uint32_t n = 0;
        while (n + 8 <= limit) {
            uint64_t x, y;
            memcpy(&x, data_ + a + n, 8);
            memcpy(&y, data_ + b + n, 8);
            if (x != y)
                return n + unsigned(__builtin_ctzll(x ^ y)) / 8;
            n += 8;
        }
        while (n < limit && data_[a + n] == data_[b + n])
            ++n;
        return n;
    }

    // Records a match when it is longer than every one found so far at this
    // position; a match of nice length is extended and returned as forced.
    bool Offer(uint32_t pos, uint32_t length, uint32_t distance, Candidate* found, int& count,
               uint32_t& best, Candidate& forced) const
    {
        if (distance < kMinDistance)
            return false;
        if (length > distance)
            length = distance;  // a match never overlaps the bytes it produces
        if (length <= best)
            return false;
        if (length >= nice_) {
            uint32_t remaining = size_ - pos;
            forced.length = MatchLength(pos - distance, pos, distance < remaining ? distance : remaining);
            forced.distance = distance;
            return true;
        }
        found[count].length = length;
        found[count].distance = distance;
        ++count;
        best = length;
        return false;
    }

    // Inserts pos into the binary tree of earlier positions with the same
    // hash, ordered by their suffixes, and (when `found` is given) collects
    // the matches met on the way: strictly increasing lengths, each at the
    // most recent position that reaches it. Returns the count; `forced`
    // receives a match of nice length or more.
    int FindMatches(uint32_t pos, Candidate* found, Candidate& forced)
    {
        forced.length = 0;
        uint32_t remaining = size_ - pos;
        if (remaining < kMinMatch)
            return 0;
        uint32_t limit = remaining < nice_ ? remaining : nice_;
        uint32_t h = Hash(pos);
        uint32_t node = head_[h];
        head_[h] = pos;
        uint32_t* smaller = &left_[pos];   // receives suffixes ordered below pos
        uint32_t* larger = &right_[pos];   // and those ordered above
        uint32_t smallerLength = 0, largerLength = 0;
        uint32_t best = kMinMatch - 1;
        int count = 0;
        bool done = false;
        for (uint32_t visited = 0;; ++visited) {
            if (node == kNone || visited >= depth_) {
                *smaller = *larger = kNone;
                break;
            }
            uint32_t known = smallerLength < largerLength ? smallerLength : largerLength;
            uint32_t length = known + MatchLength(node + known, pos + known, limit - known);
            uint32_t distance = pos - node;
            if (found != nullptr && !done)
                done = Offer(pos, length, distance, found, count, best, forced);
            if (length >= limit) {
                // Equal as far as compared: pos takes node's place.
                *smaller = left_[node];
                *larger = right_[node];
                if (found != nullptr && !done && length > distance)
                    ProbePeriod(pos, distance, found, count, best, forced);
                break;
            }
            if (data_[node + length] < data_[pos + length]) {
                *smaller = node;
                smaller = &right_[node];
                node = *smaller;
                smallerLength = length;
            } else {
                *larger = node;
                larger = &left_[node];
                node = *larger;
                largerLength = length;
            }
        }
        return count;
    }

    // The data repeats with a period shorter than the match at `period`, so
    // that match is cut to its distance; multiples of the period give longer
    // ones (the tree keeps only the most recent position of such a stretch).
    void ProbePeriod(uint32_t pos, uint32_t period, Candidate* found, int& count, uint32_t& best,
                     Candidate& forced) const
    {
        uint32_t remaining = size_ - pos;
        for (uint64_t distance = uint64_t(period) * 2; distance <= pos; distance *= 2) {
            uint32_t d = uint32_t(distance);
            uint32_t limit = d < remaining ? d : remaining;
            if (limit > nice_)
                limit = nice_;
            uint32_t length = MatchLength(pos - d, pos, limit);
            if (Offer(pos, length, d, found, count, best, forced) || length < limit)
                return;
        }
    }

    uint32_t RunLength(uint32_t pos, uint32_t limit) const
    {
        unsigned char c = data_[pos];
        uint32_t n = 1;
        while (n < limit && data_[pos + n] == c)
            ++n;
        return n;
    }

    void Relax(uint32_t to, uint32_t cost, uint32_t length, uint32_t distance)
    {
        if (cost < mCost_[to]) {
            mCost_[to] = cost;
            mLength_[to] = length;
            mDistance_[to] = distance;
        }
    }

    // Parses from `start` to the chunk end or to the first long match or
    // run, emits the tokens, and returns where the next chunk begins.
    uint32_t ParseChunk(uint32_t start)
    {
        uint32_t span = size_ - start < kChunkSize ? size_ - start : kChunkSize;
        // Costs are set to infinite just ahead of the furthest reach, so a
        // chunk cut short by a long match costs no more than its length.
        mCost_[0] = 0;
        uint32_t ready = 0;
        uint32_t head[kLiteralClasses], tail[kLiteralClasses];
        for (int b = 0; b < kLiteralClasses; ++b)
            head[b] = tail[b] = 0;
        Candidate found[kMaxParsedLength + 1];

        for (uint32_t t = 0;; ++t) {
            uint32_t reach = t + nice_ < span ? t + nice_ : span;
            for (; ready < reach; ++ready)
                mCost_[ready + 1] = kInfinite;
            // Cheapest literal run ending at t, per width class.
            uint32_t literalCost = kInfinite, literalStart = 0;
            for (int b = 0; b < kLiteralClasses && t > 0; ++b) {
                uint32_t* q = queue_.Get() + size_t(b) * (kChunkSize + 1);
                uint32_t low = b == 0 ? 1 : kLiteralClassMax[b - 1] + 1;
                if (t >= low) {
                    uint32_t j = t - low;
                    int64_t key = int64_t(bestCost_[j]) - 8 * int64_t(j);
                    while (tail[b] > head[b] &&
                           int64_t(bestCost_[q[tail[b] - 1]]) - 8 * int64_t(q[tail[b] - 1]) >= key)
                        --tail[b];
                    q[tail[b]++] = j;
                }
                while (head[b] < tail[b] && q[head[b]] + kLiteralClassMax[b] < t)
                    ++head[b];
                if (head[b] < tail[b]) {
                    uint32_t j = q[head[b]];
                    uint32_t cost = bestCost_[j] + 8 * (t - j) + 3 * b + 4;
                    if (cost < literalCost) {
                        literalCost = cost;
                        literalStart = j;
                    }
                }
            }
            lStart_[t] = literalStart;
            endsInLiteral_[t] = literalCost < mCost_[t];
            uint32_t here = endsInLiteral_[t] ? literalCost : mCost_[t];
            bestCost_[t] = here;
            if (t == span) {
                EmitPath(start, t);
                return start + span;
            }

            uint32_t pos = start + t;
            uint32_t room = span - t;
            Candidate forced;
            int count = FindMatches(pos, found, forced);
            uint32_t run = RunLength(pos, nice_ < size_ - pos ? nice_ : size_ - pos);
            if (run >= nice_ || forced.length > 0) {
                EmitPath(start, t);
                // A run is far cheaper than a match of similar length.
                uint32_t length = run >= nice_ ? RunLength(pos, size_ - pos) : 0;
                if (length > 0 && uint64_t(length) * 2 >= forced.length) {
                    EmitRun(pos, length);
                } else {
                    length = forced.length;
                    EmitMatch(length, forced.distance);
                }
                // The positions inside repeat earlier data; the tree only
                // needs the last ones, where later matches can start.
                uint32_t from = length > nice_ ? pos + length - nice_ : pos + 1;
                Candidate ignored;
                for (uint32_t p = from; p < pos + length; ++p)
                    FindMatches(p, nullptr, ignored);
                return pos + length;
            }

            if (run >= kMinRun) {
                uint32_t top = run < room ? run : room;
                for (uint32_t len = kMinRun; len <= top; ++len)
                    Relax(t + len, here + runCost_[len], len, 0);
            }
            uint32_t covered = kMinMatch - 1;
            for (int c = 0; c < count; ++c) {
                uint32_t top = found[c].length < room ? found[c].length : room;
                uint32_t base = here + 2 + distanceCost_[BitLength(found[c].distance - kDistance.bias)];
                for (uint32_t len = covered + 1; len <= top; ++len)
                    Relax(t + len, base + matchLengthCost_[len], len, found[c].distance);
                covered = found[c].length;
            }
        }
    }

    // Emits the cheapest path from the chunk start to position t.
    void EmitPath(uint32_t start, uint32_t t)
    {
        uint32_t count = 0;
        bool literal = endsInLiteral_[t];
        while (t > 0) {
            if (literal) {
                uint32_t j = lStart_[t];
                tokens_[count].length = t - j;
                tokens_[count].distance = kNone;
                t = j;
                literal = endsInLiteral_[t];
            } else {
                tokens_[count].length = mLength_[t];
                tokens_[count].distance = mDistance_[t];
                t -= mLength_[t];
                literal = endsInLiteral_[t];
            }
            ++count;
        }
        uint32_t pos = start;
        while (count > 0) {
            const Candidate& token = tokens_[--count];
            if (token.distance == kNone)
                AddLiterals(pos, token.length);
            else if (token.distance == 0)
                EmitRun(pos, token.length);
            else
                EmitMatch(token.length, token.distance);
            pos += token.length;
        }
    }

    void AddLiterals(uint32_t pos, uint32_t length)
    {
        if (pendingLength_ == 0)
            pendingStart_ = pos;
        pendingLength_ += length;
    }

    void FlushLiterals()
    {
        if (pendingLength_ == 0)
            return;
        sink_.Reserve(pendingLength_ + 16);
        sink_.Put(0, 1);
        sink_.PutNumber(pendingLength_, kLiteralCount);
        sink_.PutBytes(data_ + pendingStart_, pendingLength_);
        pendingLength_ = 0;
    }

    void EmitMatch(uint32_t length, uint32_t distance)
    {
        FlushLiterals();
        sink_.Reserve(32);
        sink_.Put(1, 2);  // bits 1, 0
        sink_.PutNumber(length, kMatchLength);
        sink_.PutNumber(distance, kDistance);
    }

    void EmitRun(uint32_t pos, uint32_t length)
    {
        FlushLiterals();
        sink_.Reserve(32);
        sink_.Put(3, 2);  // bits 1, 1
        sink_.Put(data_[pos], 8);
        sink_.PutNumber(length, kRunCount);
    }

    const unsigned char* data_;
    uint32_t size_;
    uint32_t depth_;
    uint32_t nice_;
    unsigned hashBits_;
    Scratch<uint32_t> head_;
    Scratch<uint32_t> left_;   // binary tree links per position
    Scratch<uint32_t> right_;
    // Parse state per chunk offset.
    Scratch<uint32_t> mCost_;
    Scratch<uint32_t> mLength_;
    Scratch<uint32_t> mDistance_;  // 0: byte run
    Scratch<uint32_t> bestCost_;   // min of the two above
    Scratch<uint32_t> lStart_;
    Scratch<bool> endsInLiteral_;
    Scratch<uint32_t> queue_;      // one sliding-minimum queue per literal class
    Scratch<Candidate> tokens_;
    BitSink& sink_;
    uint32_t pendingStart_;
    uint32_t pendingLength_;
    uint32_t distanceCost_[33];
    uint32_t matchLengthCost_[kMaxParsedLength + 1];
    uint32_t runCost_[kMaxParsedLength + 1];
};

}  // namespace

bool CompressBlock(const void* data, int32_t size, String& out, int level)
{
    if (size < 0 || size > kMaxInputLength || (data == nullptr && size > 0))
        return false;
    // The chain links take four bytes a position; a 32-bit process cannot
    // address them for the largest inputs.
    if (uint64_t(size) * sizeof(uint32_t) > uint64_t(SIZE_MAX) / 2)
        return false;
    if (level < kBlockFastestLevel)
        level = kBlockFastestLevel;
    if (level > kBlockBestLevel)
        level = kBlockBestLevel;
    BitSink sink;
    sink.Reserve(kBlockHeaderSize);
    sink.PutWord(kBlockMagic);
    sink.PutWord(uint32_t(size));
    if (size > 0) {
        Encoder encoder(static_cast<const unsigned char*>(data), uint32_t(size), level, sink);
        encoder.Run();
    }
    size_t length = sink.Finish();
    out.AdoptBuffer(sink.Release(), int32_t(length));
    return true;
}

bool CompressBlock(const String& input, String& out, int level)
{
    if (&input == &out) {
        String copy(input);
        return CompressBlock(copy.Data(), copy.Length(), out, level);
    }
    return CompressBlock(input.Data(), input.Length(), out, level);
}
