// OS family bit and OS name from a version record. Both work on any record,
// not only the running system's, so that every row can be checked.
#include <string.h>

#include "core/nr_sysinfo.h"

namespace {

// --- Fixed texts of the OS name ---
const char kWindows[] = "Windows ";
const char kVersionFormat[] = "%d.%d";
const char k9xFormat[] = "9x %d.%d";
const char kNt5Format[] = "NT 5.%d";
const char kNt6Format[] = "NT 6.%d";
const char kNtFormat[] = "NT %d.%d";
// Texts that directly follow "Windows " have no leading space; those that extend a name bring
// their own. The pieces can therefore be appended without a separator.
const char k95[] = "95";
const char kOsr2[] = " OSR2";
const char kMe[] = "ME";
const char k98[] = "98";
const char kSe[] = " SE";
const char k2000[] = "2000";
const char kProfessional[] = " Professional";
const char kAdvancedServer[] = " Advanced Server";
const char kDatacenterServer[] = " Datacenter Server";
const char kServer[] = " Server";
const char kXp[] = "XP";
const char kXpProfessional[] = "XP Professional";
const char kHome[] = " Home";
const char kEmbedded[] = " Embedded";
const char kMediaCenter[] = " Media Center";
const char kStarter[] = " Starter";
const char kTabletPc[] = " Tablet PC";
const char kStorageServer2003[] = "Storage Server 2003";
const char kServer2003[] = "Server 2003";
const char kR2[] = " R2";
const char kEnterprise[] = " Enterprise";
const char kDatacenter[] = " Datacenter";
const char kWeb[] = " Web";
const char kComputeCluster[] = " Compute Cluster";
const char kVista[] = "Vista";
const char kServer2008[] = "Server 2008";
const char k7[] = "7";
const char kServer2008R2[] = "Server 2008 R2";
const char k8[] = "8";
const char kServer2012[] = "Server 2012";
const char k81[] = "8.1";
const char kServer2012R2[] = "Server 2012 R2";
const char kX64[] = " x64";

// Editions by GetProductInfo value.
struct Edition {
    uint32_t kind;
    // Begins with a space because it is appended straight to the OS name.
    const char* words;
};
// Searched from top to bottom for an equal kind, so gaps in the numbers are harmless and two kinds
// may share a text, as 4 and 10 do.
const Edition kEditions[] = {
    {1, " Ultimate"},
    {2, " Home Basic"},
    {3, " Home Premium"},
    {4, " Enterprise"},
    {5, " Home Basic N"},
    {6, " Business"},
    {7, " Server Standard"},
    {8, " Datacenter"},
    {9, " Small Business Server"},
    {10, " Enterprise"},
    {11, " Starter"},
    {12, " Datacenter (core)"},
    {13, " Server Standard (core)"},
    {14, " Enterprise (core)"},
    {15, " Enterprise for Itanium"},
    {16, " Business N"},
    {17, " Web Server"},
    {18, " Cluster Server"},
    {20, " Storage Server Express"},
    {21, " Storage Server Standard"},
    {22, " Storage Server Workgroup"},
    {23, " Storage Server Enterprise"},
    {24, " for Windows Essential Server Solutions"},
    {25, " Small Business Server Premium"},
    {26, " Home Premium N"},
    {27, " Enterprise N"},
    {28, " Ultimate N"},
    {29, " Web Server (core)"},
    {30, " Essential Business Server Management Server"},
    {31, " Essential Business Server Security Server"},
    {32, " Essential Business Server Messaging Server"},
    {33, " Server Foundation"},
    {35, " for Windows Essential Server Solutions (without Hyper-V)"},
    {36, " Server Standard (without Hyper-V)"},
    {37, " Server Datacenter (without Hyper-V)"},
    {38, " Server Enterprise (without Hyper-V)"},
    {39, " Server Datacenter (without Hyper-V) (core)"},
    {40, " Server Standard (without Hyper-V) (core)"},
    {41, " Server Enterprise (without Hyper-V) (core)"},
    {42, " Hyper-V Server"},
    {43, " Storage Server Express (core)"},
    {44, " Storage Server Standard (core)"},
    {45, " Storage Server Workgroup (core)"},
    {46, " Storage Server Enterprise (core)"},
    {47, " Starter N"},
    {48, " Professional"},
    {49, " Professional N"},
    {56, " MultiPoint Server"},
    {57, " MultiPoint Server (core)"},
    {63, " Small Business Server Premium (core)"},
    {64, " Cluster Server (without Hyper-V)"},
};

// Adds the 9x part of the name. For major 4 the minor number decides: below 10 is 95, 10 to 89 is
// 98, 90 and up is ME. OsFamilyBit uses the same limits, so change both together.
void AppendWindows9x(const VersionRecord& v, bool longForm, String& name) {
    if (v.major != 4) {
        name.AppendFormat(k9xFormat, static_cast<int>(v.major), static_cast<int>(v.minor));
    } else if (v.minor < 10) {
        name.Append(k95);
        // The whole field is compared, so the record must hold the bare build number with nothing
        // in its upper bits.
        if (longForm && v.build == 1111) {
            name.Append(kOsr2);
        }
    } else if (v.minor >= 90) {
        name.Append(kMe);
    } else {
        name.Append(k98);
        if (longForm && v.build == 2222) {
            name.Append(kSe);
        }
    }
}

// Adds the name for major version 5. These systems take their edition from suite bits and flags,
// not from a product kind, so all edition words are settled here. The short form stops after the
// base name.
void AppendNt5(const VersionRecord& v, bool longForm, String& name) {
    switch (v.minor) {
    case 0:
        name.Append(k2000);
        if (!longForm) {
            break;
        }
        // Exactly one of the four edition texts is chosen, unlike Server 2003 below, where the
        // words add up.
        if (IsWorkstation(v)) {
            name.Append(kProfessional);
        } else if (HasSuite(v, kSuiteEnterprise)) {
            name.Append(kAdvancedServer);
        } else if (HasSuite(v, kSuiteDatacenter)) {
            name.Append(kDatacenterServer);
        } else {
            name.Append(kServer);
        }
        break;
    case 1:
        name.Append(kXp);
        if (!longForm) {
            break;
        }
        // Home or Professional is an either-or choice. The flags after it are independent and add
        // their words in this fixed order, for example "XP Professional Tablet PC".
        name.Append(HasSuite(v, kSuitePersonal) ? kHome : kProfessional);
        if (HasSuite(v, kSuiteEmbedded)) {
            name.Append(kEmbedded);
        }
        if (v.mediaCenter) {
            name.Append(kMediaCenter);
        }
        if (v.starter) {
            name.Append(kStarter);
        }
        if (v.tabletPc) {
            name.Append(kTabletPc);
        }
        break;
    case 2:
        // Version 5.2 is shared by Server 2003 and the 64-bit XP, so product type and word size
        // have to tell them apart. OsName adds " x64" later, which gives "Windows XP Professional
        // x64".
        if (IsWorkstation(v) && v.is64Bit) {
            name.Append(longForm ? kXpProfessional : kXp);
            break;
        }
        // The short form adds nothing here, so the name stays "Windows " until OsName adds a
        // service pack or trims the space.
        if (!longForm) {
            break;
        }
        // From here each test adds its own word, so a record with serverR2 and the enterprise bit
        // gives "Server 2003 R2 Enterprise".
        name.Append(HasSuite(v, kSuiteStorageServer) ? kStorageServer2003 : kServer2003);
        if (v.serverR2) {
            name.Append(kR2);
        }
        if (HasSuite(v, kSuiteEnterprise)) {
            name.Append(kEnterprise);
        }
        if (HasSuite(v, kSuiteDatacenter)) {
            name.Append(kDatacenter);
        }
        if (HasSuite(v, kSuiteBlade)) {
            name.Append(kWeb);
        }
        if (HasSuite(v, kSuiteComputeServer)) {
            name.Append(kComputeCluster);
        }
        break;
    default:
        // An unlisted minor number still gets a readable name: 5.3 gives "NT 5.3".
        name.AppendFormat(kNt5Format, static_cast<int>(v.minor));
        break;
    }
}

// Adds the name for major version 6, where client and server share each minor number and only the
// product type separates them. The edition normally comes from the product kind, which OsName
// appends afterwards.
void AppendNt6(const VersionRecord& v, bool longForm, String& name) {
    bool workstation = IsWorkstation(v);
    switch (v.minor) {
    case 0:
        name.Append(workstation ? kVista : kServer2008);
        // Only for a product kind of 0. Otherwise kind 3 would add " Home Premium" after this and
        // the word would appear twice.
        if (longForm && workstation && v.productKind == 0 && HasSuite(v, kSuitePersonal)) {
            name.Append(kHome);
        }
        break;
    case 1:
        name.Append(workstation ? k7 : kServer2008R2);
        break;
    case 2:
        name.Append(workstation ? k8 : kServer2012);
        break;
    case 3:
        name.Append(workstation ? k81 : kServer2012R2);
        break;
    default:
        name.AppendFormat(kNt6Format, static_cast<int>(v.minor));
        break;
    }
    // Servers that predate product kinds carry their edition in the suite.
    if (longForm && !workstation && v.minor <= 1 && v.productKind == 0) {
        if (HasSuite(v, kSuiteDatacenter)) {
            name.Append(kDatacenter);
        }
        if (HasSuite(v, kSuiteEnterprise)) {
            name.Append(kEnterprise);
        }
    }
}

}  // namespace

// Every product type other than the workstation one, domain controllers included, is treated as a
// server by the callers here.
bool IsWorkstation(const VersionRecord& v) { return v.productType == kProductWorkstation; }

// With several bits in suiteBit, one match is enough.
bool HasSuite(const VersionRecord& v, uint16_t suiteBit) { return (v.suiteMask & suiteBit) != 0; }

// The platform has to be tested too, because version numbers are only comparable within one
// platform. There is no upper limit, so 10.0 passes as well.
bool IsNt5OrLater(const VersionRecord& v) { return v.platform == kPlatformNt && v.major > 4; }

bool IsNt6OrLater(const VersionRecord& v) { return v.platform == kPlatformNt && v.major > 5; }

// Version 6.1 is also Server 2008 R2, hence the workstation test.
bool IsWindows7Workstation(const VersionRecord& v) {
    return v.platform == kPlatformNt && v.major == 6 && v.minor == 1 && IsWorkstation(v);
}

// Finds the edition text by a linear search. The result is static text and never null, so OsName
// appends it without a test; a kind that has no row, such as 0, adds no words.
const char* ProductKindEdition(uint32_t productKind) {
    for (const Edition& e : kEditions) {
        if (e.kind == productKind) {
            return e.words;
        }
    }
    return "";
}

// Maps a record to a single family value. The switch settles Win32s, 9x and unknown platforms at
// once; only NT leaves it and goes on to the tests of major and minor below.
uint32_t OsFamilyBit(const VersionRecord& v) {
    switch (v.platform) {
    case kPlatformWin32s:
        // An all-zero record is what a failed version query leaves behind;
        // it names no system, so it must not pass for Win32s.
        return v.major == 0 && v.minor == 0 ? kOsOther : kOsWin32s;
    case kPlatformWindows9x:
        if (v.major != 4) {
            return kOsOther;
        }
        // For example 4.0 is Win95, 4.10 is Win98 and 4.90 is WinMe.
        return v.minor < 10 ? kOsWin95 : (v.minor < 90 ? kOsWin98 : kOsWinMe);
    case kPlatformNt:
        break;
    default:
        return kOsOther;
    }
    bool workstation = IsWorkstation(v);
    if (v.major <= 3) {
        return kOsNt3;
    }
    if (v.major == 4) {
        return kOsNt4;
    }
    if (v.major == 5) {
        switch (v.minor) {
        case 0:
            return kOsWin2000;
        case 1:
            return kOsWinXp;
        case 2:
            // A 5.2 workstation is the 64-bit XP and belongs to the XP family.
            return workstation ? kOsWinXp : kOsServer2003;
        default:
            return kOsOther;
        }
    }
    if (v.major == 6) {
        switch (v.minor) {
        case 0:
            return workstation ? kOsVista : kOsServer2008;
        case 1:
            // The server side of 6.1, Server 2008 R2, shares its value with Server 2008.
            return workstation ? kOsWin7 : kOsServer2008;
        case 2:
        case 3:
            // 6.2 and 6.3 share one family, so 8 and 8.1 can be told apart by OsName but not by
            // this value.
            return workstation ? kOsWin8 : kOsServer2012;
        default:
            return kOsOther;
        }
    }
    // Reached by NT versions above 6, such as 10.0.
    return kOsOther;
}

uint32_t OsFamilyBit() { return OsFamilyBit(SystemVersion()); }

String OsName(const VersionRecord& v, uint32_t options) {
    bool longForm = (options & kOsNameShort) == 0;
    String name(kWindows);
    switch (v.platform) {
    case kPlatformWin32s:
        name.AppendFormat(kVersionFormat, static_cast<int>(v.major), static_cast<int>(v.minor));
        break;
    case kPlatformWindows9x:
        AppendWindows9x(v, longForm, name);
        break;
    case kPlatformNt:
        if (v.major == 5) {
            AppendNt5(v, longForm, name);
        } else if (v.major == 6) {
            AppendNt6(v, longForm, name);
        } else {
            // Takes the majors without a helper, below 5 as well as above 6: 4.0 gives "Windows NT
            // 4.0".
            name.AppendFormat(kNtFormat, static_cast<int>(v.major), static_cast<int>(v.minor));
        }
        break;
    default:
        break;
    }
    if (longForm) {
        // Version 5 already got its edition words from the suite bits, so the product kind counts
        // only above it.
        if (v.major > 5) {
            name.Append(ProductKindEdition(v.productKind));
        }
        if (v.is64Bit) {
            name.Append(kX64);
        }
    }
    // The record's text may lack its terminator when filled from outside.
    size_t spLength = strnlen(v.servicePack, sizeof v.servicePack);
    if ((options & kOsNameNoServicePack) == 0 && spLength > 0) {
        // One space before the service pack: none when the text brings its
        // own, nor after a bare "Windows " (short form of Server 2003).
        if (v.servicePack[0] != ' ' && !name.LastCharIs(' ')) {
            name.AppendChar(' ');
        }
        // The length is passed on because the text may fill its array without a terminator.
        name.Append(v.servicePack, static_cast<int32_t>(spLength));
    }
    // Removes the space of a name that stayed "Windows ", as well as blanks at the end of the
    // service pack text.
    name.TrimRight();
    return name;
}

String OsName(uint32_t options) { return OsName(SystemVersion(), options); }
