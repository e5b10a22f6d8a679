// OS names and family bits from version records: every row of the naming
// rules, by record, so that each system can be checked wherever the tests
// run.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "core/nr_sysinfo.h"

namespace {

// Feeds hand-built version records to OsName and OsFamilyBit, so the results do not depend on the
// system the tests run on. Record turns its arguments, with the yes/no flags grouped in Metrics,
// into a zeroed and filled VersionRecord. The table kNameCases pairs such records with a long
// name, a short name and a family bit, and one loop checks them all. Further tests cover the
// options one at a time, a service pack text without a terminator, and the yes/no questions asked
// of a record.
struct Metrics {
    bool mediaCenter;
    bool starter;
    bool tabletPc;
    bool serverR2;
};
// Default for the last argument of Record. It is a constant aggregate, so it has its value before
// kNameCases calls Record during start-up.
const Metrics kNoMetrics = {false, false, false, false};

// The defaults keep table rows short: the row for 95 passes only platform, version, build, an
// empty service pack and product type 0. Because kNameCases calls this while globals are being
// initialised, it must not rely on another object that is itself set up at run time.
VersionRecord Record(uint32_t platform, uint32_t major, uint32_t minor, uint32_t build,
                     const char* servicePack, uint8_t productType, uint16_t suite = 0,
                     uint32_t productKind = 0, bool is64Bit = false,
                     Metrics metrics = kNoMetrics) {
    VersionRecord v;
    // Gives every field a defined value and leaves a zero in the last byte of servicePack, which
    // the copy below depends on.
    memset(&v, 0, sizeof v);
    v.platform = platform;
    v.major = major;
    v.minor = minor;
    v.build = build;
    // Copies at most one byte less than the field holds. A longer text is cut, and the zero from
    // memset stays behind it as the terminator.
    strncpy(v.servicePack, servicePack, sizeof v.servicePack - 1);
    v.productType = productType;
    v.suiteMask = suite;
    v.productKind = productKind;
    v.is64Bit = is64Bit;
    v.mediaCenter = metrics.mediaCenter;
    v.starter = metrics.starter;
    v.tabletPc = metrics.tabletPc;
    v.serverR2 = metrics.serverR2;
    return v;
}

// Short names for the table rows. Rows for platform 2 use one of these three, while the other
// platforms pass a plain 0.
const uint8_t kWs = kProductWorkstation;
const uint8_t kSrv = kProductServer;
const uint8_t kDc = kProductDomainController;

// One table row. The label appears only in failure messages, and familyBit is checked without
// regard to the name options.
struct NameCase {
    const char* label;
    VersionRecord record;
    const char* longName;   // options 0
    const char* shortName;  // options 0x3
    uint32_t familyBit;
};

// The long name runs in a fixed order: system, edition or suite words, x64, service pack, with
// single spaces between them. A non-zero product kind replaces the suite words: 6.0 with
// kSuiteEnterprise and kind 7 gives "Server Standard", while 6.1 with the same suite and kind 0
// gives "Enterprise". A kind without a known text, as in the 8.1 row, adds nothing. Server 2003
// needs the serverR2 flag to be called R2, but 6.1 and 6.3 servers get it from the version alone.
// Unlisted NT versions fall back to "Windows NT major.minor" and kOsOther.
const NameCase kNameCases[] = {
    {"7 Ultimate x64 SP1", Record(2, 6, 1, 7601, "Service Pack 1", kWs, 0x100, 1, true),
     "Windows 7 Ultimate x64 Service Pack 1", "Windows 7", kOsWin7},
    {"XP Home SP3", Record(2, 5, 1, 2600, "Service Pack 3", kWs, kSuitePersonal),
     "Windows XP Home Service Pack 3", "Windows XP", kOsWinXp},
    {"XP Professional, every XP metric", Record(2, 5, 1, 2600, "Service Pack 2", kWs,
                                                 kSuiteEmbedded, 0, false,
                                                 {true, true, true, false}),
     "Windows XP Professional Embedded Media Center Starter Tablet PC Service Pack 2",
     "Windows XP", kOsWinXp},
    {"XP x64", Record(2, 5, 2, 3790, "Service Pack 2", kWs, 0, 0, true),
     "Windows XP Professional x64 Service Pack 2", "Windows XP", kOsWinXp},
    {"Server 2008 R2 Datacenter", Record(2, 6, 1, 7601, "Service Pack 1", kSrv, 0x80, 8, true),
     "Windows Server 2008 R2 Datacenter x64 Service Pack 1", "Windows Server 2008 R2",
     kOsServer2008},
    {"Server 2008 R2 domain controller", Record(2, 6, 1, 7600, "", kDc),
     "Windows Server 2008 R2", "Windows Server 2008 R2", kOsServer2008},
    {"Server 2008 R2 without product kind",
     Record(2, 6, 1, 7600, "", kSrv, kSuiteEnterprise),
     "Windows Server 2008 R2 Enterprise", "Windows Server 2008 R2", kOsServer2008},
    {"Server 2008 suites without product kind",
     Record(2, 6, 0, 6001, "", kSrv, kSuiteDatacenter | kSuiteEnterprise),
     "Windows Server 2008 Datacenter Enterprise", "Windows Server 2008", kOsServer2008},
    {"Server 2008 with product kind", Record(2, 6, 0, 6002, "", kSrv, kSuiteEnterprise, 7),
     "Windows Server 2008 Server Standard", "Windows Server 2008", kOsServer2008},
    {"NT 6.4", Record(2, 6, 4, 9841, "", kWs, 0, 48), "Windows NT 6.4 Professional",
     "Windows NT 6.4", kOsOther},
    {"NT 10.0", Record(2, 10, 0, 19045, "", kWs, 0, 48, true),
     "Windows NT 10.0 Professional x64", "Windows NT 10.0", kOsOther},
    {"95", Record(1, 4, 0, 950, "", 0), "Windows 95", "Windows 95", kOsWin95},
    {"95 OSR2", Record(1, 4, 0, 1111, " B", 0), "Windows 95 OSR2 B", "Windows 95", kOsWin95},
    {"98", Record(1, 4, 10, 1998, "", 0), "Windows 98", "Windows 98", kOsWin98},
    {"98 SE", Record(1, 4, 10, 2222, " A ", 0), "Windows 98 SE A", "Windows 98", kOsWin98},
    {"Me", Record(1, 4, 90, 3000, " ", 0), "Windows ME", "Windows ME", kOsWinMe},
    {"9x of another major", Record(1, 5, 0, 0, "", 0), "Windows 9x 5.0", "Windows 9x 5.0",
     kOsOther},
    {"Win32s", Record(0, 3, 10, 0, "", 0), "Windows 3.10", "Windows 3.10", kOsWin32s},
    {"failed version query", Record(0, 0, 0, 0, "", 0), "Windows 0.0", "Windows 0.0",
     kOsOther},
    {"other platform", Record(3, 4, 0, 0, "", 0), "Windows", "Windows", kOsOther},
    {"NT 3.51", Record(2, 3, 51, 1057, "Service Pack 5", kWs),
     "Windows NT 3.51 Service Pack 5", "Windows NT 3.51", kOsNt3},
    {"NT 4.0 server", Record(2, 4, 0, 1381, "Service Pack 6", kSrv),
     "Windows NT 4.0 Service Pack 6", "Windows NT 4.0", kOsNt4},
    {"2000 Professional", Record(2, 5, 0, 2195, "Service Pack 4", kWs),
     "Windows 2000 Professional Service Pack 4", "Windows 2000", kOsWin2000},
    {"2000 Advanced Server",
     Record(2, 5, 0, 2195, "", kSrv, kSuiteEnterprise | kSuiteDatacenter),
     "Windows 2000 Advanced Server", "Windows 2000", kOsWin2000},
    {"2000 Datacenter Server", Record(2, 5, 0, 2195, "", kSrv, kSuiteDatacenter),
     "Windows 2000 Datacenter Server", "Windows 2000", kOsWin2000},
    {"2000 Server", Record(2, 5, 0, 2195, "", kDc), "Windows 2000 Server", "Windows 2000",
     kOsWin2000},
    {"Server 2003 R2 Enterprise",
     Record(2, 5, 2, 3790, "Service Pack 2", kSrv, kSuiteEnterprise, 0, false,
            {false, false, false, true}),
     "Windows Server 2003 R2 Enterprise Service Pack 2", "Windows", kOsServer2003},
    {"Server 2003 Datacenter, Web, Compute Cluster",
     Record(2, 5, 2, 3790, "", kSrv, kSuiteDatacenter | kSuiteBlade | kSuiteComputeServer),
     "Windows Server 2003 Datacenter Web Compute Cluster", "Windows", kOsServer2003},
    {"Storage Server 2003", Record(2, 5, 2, 3790, "", kSrv, kSuiteStorageServer),
     "Windows Storage Server 2003", "Windows", kOsServer2003},
    {"NT 5.3", Record(2, 5, 3, 0, "", kWs), "Windows NT 5.3", "Windows NT 5.3", kOsOther},
    {"Vista Home without product kind", Record(2, 6, 0, 6000, "", kWs, kSuitePersonal),
     "Windows Vista Home", "Windows Vista", kOsVista},
    {"Vista Home Premium", Record(2, 6, 0, 6002, "Service Pack 2", kWs, kSuitePersonal, 3),
     "Windows Vista Home Premium Service Pack 2", "Windows Vista", kOsVista},
    {"8 Professional", Record(2, 6, 2, 9200, "", kWs, 0, 48, true),
     "Windows 8 Professional x64", "Windows 8", kOsWin8},
    {"8.1", Record(2, 6, 3, 9600, "", kWs, 0, 0xABCDABCD), "Windows 8.1", "Windows 8.1",
     kOsWin8},
    {"Server 2012, suite words ignored",
     Record(2, 6, 2, 9200, "", kSrv, kSuiteDatacenter, 0, true),
     "Windows Server 2012 x64", "Windows Server 2012", kOsServer2012},
    {"Server 2012 R2 Datacenter", Record(2, 6, 3, 9600, "", kSrv, 0, 8, true),
     "Windows Server 2012 R2 Datacenter x64", "Windows Server 2012 R2", kOsServer2012},
    {"Server core edition", Record(2, 6, 1, 7601, "", kSrv, 0, 40),
     "Windows Server 2008 R2 Server Standard (without Hyper-V) (core)",
     "Windows Server 2008 R2", kOsServer2008},
};

TEST(OsNameTest, NamesAndFamilyBitsOfEveryRow) {
    for (const NameCase& c : kNameCases) {
        // Adds the row's label to any failure below, since all rows share the same three checks.
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(c.longName, OsName(c.record, 0).Text());
        // With both options only the system name is left. For a 5.2 server that is just "Windows",
        // while a 5.2 workstation still gives "Windows XP".
        EXPECT_STREQ(c.shortName, OsName(c.record, kOsNameShort | kOsNameNoServicePack).Text());
        // One bit can cover several versions: workstations 6.2 and 6.3 both give kOsWin8, and
        // servers 6.0 and 6.1 both give kOsServer2008.
        EXPECT_EQ(c.familyBit, OsFamilyBit(c.record));
    }
}

// Sets the options singly, where the table above has none or both. kOsNameShort drops the edition
// words and x64 but keeps the service pack; kOsNameNoServicePack does the opposite. For 98 SE the
// letter A goes with the service pack, while SE stays as part of the system name.
TEST(OsNameTest, OptionsChooseServicePackAndEditionWords) {
    struct Case {
        VersionRecord record;
        uint32_t options;
        const char* expected;
    };
    const Case cases[] = {
        {Record(2, 5, 1, 2600, "Service Pack 3", kWs, kSuitePersonal), kOsNameShort,
         "Windows XP Service Pack 3"},
        {Record(2, 6, 1, 7601, "Service Pack 1", kWs, 0, 1, true), kOsNameNoServicePack,
         "Windows 7 Ultimate x64"},
        {Record(2, 6, 1, 7601, "Service Pack 1", kWs, 0, 1, true), kOsNameShort,
         "Windows 7 Service Pack 1"},
        {Record(1, 4, 10, 2222, " A", 0), kOsNameNoServicePack, "Windows 98 SE"},
        // The short form of Server 2003 names no version; the service pack
        // still follows with a single space.
        {Record(2, 5, 2, 3790, "Service Pack 2", kSrv), kOsNameShort,
         "Windows Service Pack 2"},
        {Record(2, 6, 1, 7601, "", kWs), 0, "Windows 7"},
    };
    for (const Case& c : cases) {
        // The expected text doubles as the row's label, as these rows have none of their own.
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(c.expected, OsName(c.record, c.options).Text());
    }
    // A service-pack text without its terminator is read to the field's end.
    VersionRecord unterminated = Record(2, 6, 1, 7601, "", kWs);
    // Overwrites the whole field, including the terminator that Record left in its last byte.
    memset(unterminated.servicePack, 'x', sizeof unterminated.servicePack);
    String name = OsName(unterminated, 0);
    // "Windows 7 " is 10 characters, so the length must be 10 plus the size of the field. Stopping
    // early would give less, and running into the next field could give more.
    EXPECT_EQ(static_cast<int32_t>(strlen("Windows 7 ") + sizeof unterminated.servicePack),
              name.Length());
}

TEST(OsNameTest, RecordTests) {
    // This record and the next differ only in product type, so the pair shows that version 6.1
    // alone does not make a Windows 7 workstation.
    VersionRecord seven = Record(2, 6, 1, 7601, "", kWs);
    VersionRecord server = Record(2, 6, 1, 7601, "", kSrv);
    // Version 5.1 lies between the two limits: it passes the NT 5 test and fails the NT 6 test.
    VersionRecord xp = Record(2, 5, 1, 2600, "", kWs);
    VersionRecord nt4 = Record(2, 4, 0, 1381, "", kWs);
    VersionRecord me = Record(1, 4, 90, 3000, "", 0);
    EXPECT_TRUE(IsWindows7Workstation(seven));
    EXPECT_FALSE(IsWindows7Workstation(server));
    EXPECT_TRUE(IsNt6OrLater(server));
    EXPECT_FALSE(IsNt6OrLater(xp));
    EXPECT_TRUE(IsNt5OrLater(xp));
    EXPECT_FALSE(IsNt5OrLater(nt4));
    EXPECT_FALSE(IsNt5OrLater(me));
    // A kind without edition words gives an empty text, not null. Kind 64 below shows that a known
    // edition starts with its own space, ready to be appended to a name.
    EXPECT_STREQ("", ProductKindEdition(19));
    EXPECT_STREQ(" Cluster Server (without Hyper-V)", ProductKindEdition(64));
}

}  // namespace
