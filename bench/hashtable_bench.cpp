// HashTable<bool, String> as the set of recorded paths an uninstaller
// builds: insertion and lookup of 100,000 upper-cased Windows paths (deep
// folders, many siblings, locale folders repeating the same names), each
// reported as a ratio to std::unordered_set<std::string> on the same keys in
// the same run. A third benchmark reports the shape of the table (bucket
// occupancy, longest chain, distinct hash values) for these keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/nr_hashtable.h"
#include "core/nr_string.h"

namespace {

const size_t kPathCount = 100000;

const char* const kRoots[] = {
    "C:\\PROGRAM FILES\\OSTRIVANE\\STUDIO 12\\",
    "C:\\PROGRAM FILES\\COMMON FILES\\OSTRIVANE\\SHARED\\",
    "C:\\DOCUMENTS AND SETTINGS\\ALL USERS\\APPLICATION DATA\\OSTRIVANE\\STUDIO\\",
    "D:\\APPS\\OSTRIVANE STUDIO\\",
};
const char* const kLocales[] = {"EN-US", "DE-DE", "FR-FR", "ES-ES", "IT-IT", "JA-JP",
                                "ZH-CN", "PT-BR", "RU-RU", "PL-PL", "NL-NL", "SV-SE"};
const char* const kStems[] = {"MAIN", "CORE", "UTIL", "VIEW", "EDIT", "PRINT", "EXPORT",
                              "IMPORT", "FILTER", "RENDER", "SOUND", "NET", "DB", "XML"};
const char* const kLocaleFiles[] = {"STRINGS.MO", "HELP.HLP", "MENUS.XML", "DIALOGS.XML",
                                    "README.TXT", "LICENSE.TXT", "TIPS.DAT", "KEYS.INI"};

std::string Number(int value, int width) {
    char text[16];
    snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// A deterministic installation tree: per root, plug-in folders with a BIN
// folder, a dozen locale folders holding the same file names, two icon
// sizes of the same icons and numbered data sets. Folders are recorded
// too, as an uninstaller records them.
std::vector<std::string> MakePaths(size_t count) {
    std::vector<std::string> paths;
    paths.reserve(count);
    auto add = [&](const std::string& p) {
        if (paths.size() < count) {
            paths.push_back(p);
        }
    };
    for (int plugin = 0; paths.size() < count; plugin++) {
        std::string base = std::string(kRoots[plugin % 4]) + "PLUGINS\\PLUGIN" + Number(plugin / 4, 3) + "\\";
        add(base);
        add(base + "BIN\\");
        for (const char* stem : kStems) {
            add(base + "BIN\\P" + Number(plugin / 4, 3) + "_" + stem + ".DLL");
        }
        for (const char* locale : kLocales) {
            std::string folder = base + "RESOURCES\\LOCALES\\" + locale + "\\";
            add(folder);
            for (const char* file : kLocaleFiles) {
                add(folder + file);
            }
        }
        for (const char* size : {"16X16", "32X32"}) {
            std::string folder = base + "RESOURCES\\ICONS\\" + size + "\\";
            add(folder);
            for (int i = 0; i < 30; i++) {
                add(folder + "ICON_" + kStems[i % 14] + "_" + Number(i, 2) + ".PNG");
            }
        }
        for (int set = 0; set < 5; set++) {
            std::string folder = base + "DATA\\SET" + Number(set, 2) + "\\";
            add(folder);
            for (int i = 0; i < 20; i++) {
                add(folder + "RECORD" + Number(i, 4) + ".DAT");
            }
        }
    }
    return paths;
}

// Paths of the same shape that are not in the set.
std::vector<std::string> MakeAbsentPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> absent;
    absent.reserve(paths.size());
    for (const std::string& p : paths) {
        absent.push_back(p + (p.back() == '\\' ? "OLD\\" : ".BAK"));
    }
    return absent;
}

struct Keys {
    std::vector<std::string> plain;
    std::vector<String> keys;
    std::vector<std::string> absentPlain;
    std::vector<String> absent;

    Keys() : plain(MakePaths(kPathCount)), absentPlain(MakeAbsentPaths(plain)) {
        for (const std::string& p : plain) {
            keys.emplace_back(p.data(), static_cast<int32_t>(p.size()));
        }
        for (const std::string& p : absentPlain) {
            absent.emplace_back(p.data(), static_cast<int32_t>(p.size()));
        }
    }
};

const Keys& SharedKeys() {
    static const Keys keys;
    return keys;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_HashTableInsert(benchmark::State& state) {
    const Keys& k = SharedKeys();
    double ours = 0;
    double peer = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            HashTable<bool, String> table(static_cast<int32_t>(kPathCount));
            for (const String& key : k.keys) {
                table.Set(key, true);
            }
            benchmark::DoNotOptimize(table.Count());
        }
        double a = Seconds(t0);
        auto t1 = std::chrono::steady_clock::now();
        {
            std::unordered_set<std::string> set;
            set.reserve(kPathCount);
            for (const std::string& key : k.plain) {
                set.insert(key);
            }
            benchmark::DoNotOptimize(set.size());
        }
        peer += Seconds(t1);
        ours += a;
        state.SetIterationTime(a);
    }
    state.counters["ratio_to_unordered_set"] = ours / peer;
    state.SetItemsProcessed(state.iterations() * kPathCount);
}
BENCHMARK(BM_HashTableInsert)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every recorded path and as many absent ones of the same shape.
void BM_HashTableLookup(benchmark::State& state) {
    const Keys& k = SharedKeys();
    HashTable<bool, String> table(static_cast<int32_t>(kPathCount));
    std::unordered_set<std::string> set;
    set.reserve(kPathCount);
    for (size_t i = 0; i < kPathCount; i++) {
        table.Set(k.keys[i], true);
        set.insert(k.plain[i]);
    }
    double ours = 0;
    double peer = 0;
    for (auto _ : state) {
        int found = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kPathCount; i++) {
            found += table.Contains(k.keys[i]);
            found += table.Contains(k.absent[i]);
        }
        double a = Seconds(t0);
        benchmark::DoNotOptimize(found);
        int peerFound = 0;
        auto t1 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kPathCount; i++) {
            peerFound += static_cast<int>(set.count(k.plain[i]));
            peerFound += static_cast<int>(set.count(k.absentPlain[i]));
        }
        peer += Seconds(t1);
        benchmark::DoNotOptimize(peerFound);
        if (found != peerFound || found != static_cast<int>(kPathCount)) {
            state.SkipWithError("lookup results differ");
            break;
        }
        ours += a;
        state.SetIterationTime(a);
    }
    state.counters["ratio_to_unordered_set"] = peer > 0 ? ours / peer : 0;
    state.SetItemsProcessed(state.iterations() * kPathCount * 2);
}
BENCHMARK(BM_HashTableLookup)->UseManualTime()->Unit(benchmark::kMillisecond);

// How the fixed additive hash spreads these paths over the buckets of a
// table made for them (argument: bucket count, 0 for the constructor's).
void BM_HashTableShape(benchmark::State& state) {
    const Keys& k = SharedKeys();
    HashTable<bool, String> table(static_cast<int32_t>(kPathCount));
    if (state.range(0) > 0) {
        table.Rebalance(static_cast<int32_t>(state.range(0)));
    }
    for (const String& key : k.keys) {
        table.Set(key, true);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Contains(k.keys[0]));
    }
    int used = 0;
    int longest = 0;
    double probes = 0;  // key comparisons of a successful lookup, averaged
    for (int b = 0; b < table.BucketCount(); b++) {
        int n = table.ChainLength(b);
        used += n > 0;
        longest = std::max(longest, n);
        probes += n * (n + 1) / 2.0;
    }
    std::vector<uint32_t> sums;
    for (const String& key : k.keys) {
        sums.push_back(key.Sum());
    }
    std::sort(sums.begin(), sums.end());
    size_t distinct = std::unique(sums.begin(), sums.end()) - sums.begin();
    state.counters["buckets"] = table.BucketCount();
    state.counters["used_buckets"] = used;
    state.counters["occupancy"] = static_cast<double>(used) / table.BucketCount();
    state.counters["longest_chain"] = longest;
    state.counters["mean_probes"] = probes / kPathCount;
    state.counters["distinct_hashes"] = static_cast<double>(distinct);
}
BENCHMARK(BM_HashTableShape)->Arg(0)->Arg(160000)->Arg(131071);

}  // namespace

BENCHMARK_MAIN();
