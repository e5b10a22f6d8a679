// The portable rules of the registry-entries step: the association choices,
// the firewall lines (line ends, the four fields, ports and programs), the
// firewall step against a recording firewall, and the PATH line's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/nr_stream.h"
#include "engine/registry_entries.h"
#include "uninstall/uninstall_record.h"

namespace {

std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

// --- Associations ---

TEST(RegistryEntries, BackupNameDropsSeparatorsAndControls) {
    EXPECT_EQ(Std(AssociationBackupName(String("Hello"))), "Hello Backup");
    EXPECT_EQ(Std(AssociationBackupName(String("Ac\\me\r\n\tTool"))), "AcmeTool Backup");
    EXPECT_EQ(Std(AssociationBackupName(String())), " Backup");
}

TEST(RegistryEntries, AssociationChoices) {
    EXPECT_EQ(Std(DottedExtension(String("txt"))), ".txt");
    EXPECT_EQ(Std(DottedExtension(String(".txt"))), ".txt");

    struct Case {
        const char* extension;
        const char* language;
        const char* running;
        bool applies;
    } cases[] = {
        {".hlo", "", "English", true},
        {"", "", "English", false},          // no extension: ignored
        {".hlo", "Deutsch", "English", false},
        {".hlo", "Deutsch", "Deutsch", true},
        {".hlo", "deutsch", "Deutsch", false},  // compared exactly
    };
    for (const Case& c : cases) {
        AssociationEntry e;
        e.extension = c.extension;
        e.language = c.language;
        EXPECT_EQ(AssociationApplies(e, String(c.running)), c.applies) << c.extension << "/" << c.language;
    }

    EXPECT_TRUE(UsesExistingClass(String()));
    EXPECT_TRUE(UsesExistingClass(String("!Text.Document")));
    EXPECT_FALSE(UsesExistingClass(String("Text.Document")));
}

// --- Firewall lines ---

TEST(RegistryEntries, ScriptLinesKeepTheirEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\nc\rd\n\re", {"a\r\n", "b\n", "c\r", "d\n\r", "e"}},
        {"one;two;3;0", {"one;two;3;0"}},
        {"x\r\n\r\ny\r\n", {"x\r\n", "y\r\n"}},  // an empty line is no line
        {"\n\r\n", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Vector<String> lines;
        SplitScriptLines(String(c.text), lines);
        std::vector<std::string> got;
        for (int32_t i = 0; i < lines.Count(); ++i) got.push_back(Std(lines[i]));
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST(RegistryEntries, FirewallLineFields) {
    struct Case {
        const char* line;
        bool isPort;
        int32_t port;
        bool tcp, udp, keep;
        const char* program;
        const char* name;
    } cases[] = {
        {"8080;Web;1;0\r\n", true, 8080, true, false, false, "", "Web"},
        {"53;DNS;2;", true, 53, false, true, false, "", "DNS"},
        {"8082;Both;3;01", true, 8082, true, true, true, "", "Both"},
        {"99999999999;Huge;1;0", true, 2147483647, true, false, false, "", "Huge"},
        {"%InstallDir%\\app.exe;App;0;0", false, 0, false, false, false, "%InstallDir%\\app.exe", "App"},
        {"80a;Not a port;1;0", false, 0, false, false, false, "80a", "Not a port"},
        {"bin\\tool.exe;Tool;;1", false, 0, false, false, true, "bin\\tool.exe", "Tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FirewallLine line;
        ASSERT_TRUE(ParseFirewallLine(String(c.line), line));
        EXPECT_EQ(line.isPort, c.isPort);
        EXPECT_EQ(line.port, c.port);
        EXPECT_EQ(line.tcp, c.tcp);
        EXPECT_EQ(line.udp, c.udp);
        EXPECT_EQ(line.keep, c.keep);
        EXPECT_EQ(Std(line.program), c.program);
        EXPECT_EQ(Std(line.name), c.name);
    }
    FirewallLine line;
    for (const char* damaged : {"8080;Web;1", "8080;Web;1;0;extra", "just text", ";;;;"})
        EXPECT_FALSE(ParseFirewallLine(String(damaged), line)) << damaged;
    EXPECT_TRUE(FirewallTextIsSound(String("80;A;1;0\r\nb.exe;B;0;0")));
    EXPECT_TRUE(FirewallTextIsSound(String()));
    EXPECT_FALSE(FirewallTextIsSound(String("80;A;1;0\r\n81;B;1\r\n")));
}

// --- The firewall step ---

// Answers each operation with a chosen code and notes what was asked.
class RecordingFirewall : public FirewallService {
public:
    int connectCode = 0;
    int programCode = 0;
    int tcpCode = 0;  // protocol 6
    int udpCode = 0;  // protocol 17
    std::vector<std::string> calls;

    int Connect() override {
        calls.push_back("connect");
        return connectCode;
    }
    int AddProgram(const String& path, const String& name) override {
        calls.push_back("program " + Std(path) + " as " + Std(name));
        return programCode;
    }
    int RemoveProgram(const String& path) override {
        calls.push_back("remove " + Std(path));
        return 0;
    }
    int OpenPort(int32_t port, int protocol, const String& name) override {
        calls.push_back("port " + std::to_string(port) + "/" + std::to_string(protocol) + " as " + Std(name));
        return protocol == 6 ? tcpCode : udpCode;
    }
    int ClosePort(int32_t port, int protocol) override {
        calls.push_back("close " + std::to_string(port) + "/" + std::to_string(protocol));
        return 0;
    }
    void Disconnect() override { calls.push_back("disconnect"); }
};

bool ExpandInstallDir(String& text) {
    text.ReplaceAll("%InstallDir%", "C:\\Apps\\Hello");
    return true;
}

bool OnlyAppExists(const String& path) { return path == "C:\\Apps\\Hello\\app.exe"; }

struct StepResult {
    bool sound;
    std::string log;
    std::string recorded;
    std::vector<std::string> calls;
};

StepResult RunStep(const char* text, RecordingFirewall firewall = RecordingFirewall()) {
    FirewallStepContext context;
    context.installFolder = "C:\\Apps\\Hello";
    context.expandPathVariables = ExpandInstallDir;
    context.fileExists = OnlyAppExists;
    MemoryStream log;
    UninstallRecord record;
    StepResult r;
    r.sound = AddFirewallExceptions(String(text), firewall, context, log, record);
    r.log = Std(log.Buffer());
    r.recorded = Std(record.firewallLines);
    r.calls = firewall.calls;
    return r;
}

TEST(RegistryEntries, FirewallStepAddsLogsAndRecords) {
    StepResult r = RunStep(
        "8080;Web;1;0\r\n"
        "53;DNS;2;0\n"
        "8082;Both;3;0\r"
        "9000;Kept;1;1\r\n"
        "app.exe;App;0;0\r\n"
        "%InstallDir%\\missing.exe;Missing;0;0\r\n"
        "70000;Too high;3;0\r\n"
        "0;Zero;1;0\r\n"
        "7000;Nothing asked;0;0\r\n"
        "C:\\Apps\\Hello\\app.exe;Again;0;1");
    EXPECT_TRUE(r.sound);
    EXPECT_EQ(r.log,
              "Added firewall exception: TCP port 8080\r\n"
              "Added firewall exception: UDP port 53\r\n"
              "Added firewall exception: TCP port 8082\r\n"
              "Added firewall exception: UDP port 8082\r\n"
              "Added firewall exception: TCP port 9000\r\n"
              "Added firewall exception: C:\\Apps\\Hello\\app.exe\r\n"
              "Failed to add firewall exception for \"C:\\Apps\\Hello\\missing.exe\": file does not exist\r\n"
              "Failed to open firewall port 70000, code 19\r\n"
              "Failed to open firewall port 70000, code 19\r\n"
              "Failed to open firewall port 0, code 19\r\n"
              "Added firewall exception: C:\\Apps\\Hello\\app.exe\r\n");
    // Lines kept at uninstall, failed ones and those that asked nothing stay out.
    EXPECT_EQ(r.recorded, "8080;Web;1;0\r\n53;DNS;2;0\n8082;Both;3;0\rapp.exe;App;0;0\r\n");
    std::vector<std::string> calls = {"connect",
                                      "port 8080/6 as Web",
                                      "port 53/17 as DNS",
                                      "port 8082/6 as Both",
                                      "port 8082/17 as Both",
                                      "port 9000/6 as Kept",
                                      "program C:\\Apps\\Hello\\app.exe as App",
                                      "program C:\\Apps\\Hello\\app.exe as Again",
                                      "disconnect"};
    EXPECT_EQ(r.calls, calls);
}

TEST(RegistryEntries, FirewallStepFailures) {
    RecordingFirewall refusing;
    refusing.tcpCode = 13;
    refusing.programCode = 10;
    StepResult failed = RunStep("8080;Web;1;0\r\napp.exe;App;0;0\r\n", refusing);
    EXPECT_EQ(failed.log,
              "Failed to open firewall port 8080, code 13\r\n"
              "Failed to add firewall exception for \"C:\\Apps\\Hello\\app.exe\", code 10\r\n");
    EXPECT_EQ(failed.recorded, "");

    // The TCP port fails, the UDP one succeeds: the last operation decides.
    RecordingFirewall tcpOnlyFails;
    tcpOnlyFails.tcpCode = 20;
    StepResult both = RunStep("8082;Both;3;0\r\n", tcpOnlyFails);
    EXPECT_EQ(both.log, "Failed to open firewall port 8082, code 20\r\nAdded firewall exception: UDP port 8082\r\n");
    EXPECT_EQ(both.recorded, "8082;Both;3;0\r\n");
    RecordingFirewall udpOnlyFails;
    udpOnlyFails.udpCode = 16;
    EXPECT_EQ(RunStep("8082;Both;3;0\r\n", udpOnlyFails).recorded, "");

    RecordingFirewall offline;
    offline.connectCode = 2;
    StepResult skipped = RunStep("8080;Web;1;0\r\n", offline);
    EXPECT_TRUE(skipped.sound);
    EXPECT_EQ(skipped.log, "Failed to connect to the firewall service: code 2\r\n");
    EXPECT_EQ(skipped.calls, std::vector<std::string>{"connect"});

    // A damaged line: the lines before it are done, the rest is not.
    StepResult damaged = RunStep("8080;Web;1;0\r\n8081;Broken;1\r\n8083;Later;1;0\r\n");
    EXPECT_FALSE(damaged.sound);
    EXPECT_EQ(damaged.log, "Added firewall exception: TCP port 8080\r\n");
    EXPECT_EQ(damaged.calls, (std::vector<std::string>{"connect", "port 8080/6 as Web", "disconnect"}));

    StepResult nothing = RunStep("");
    EXPECT_TRUE(nothing.sound);
    EXPECT_TRUE(nothing.calls.empty());
}

// --- The PATH line ---

TEST(RegistryEntries, PathLineAddedOnce) {
    const std::string line = "PATH=%PATH%;C:\\PROGRA~1\\HELLO\r\n";
    EXPECT_EQ(Std(PathLineForFolder(String("C:\\PROGRA~1\\HELLO"))), line);
    struct Case {
        const char* before;
        bool changed;
        std::string after;
    } cases[] = {
        {"", true, line},
        {"@ECHO OFF\r\n", true, "@ECHO OFF\r\n" + line},
        {"@ECHO OFF", true, "@ECHO OFF\r\n" + line},  // no final line end
        {"@ECHO OFF\n", true, "@ECHO OFF\n" + line},
        {"REM\r\npath=%path%;c:\\progra~1\\hello\r\nSET A=1\r\n", false,
         "REM\r\npath=%path%;c:\\progra~1\\hello\r\nSET A=1\r\n"},
    };
    for (const Case& c : cases) {
        String text(c.before);
        EXPECT_EQ(AddPathLine(text, String(line.c_str())), c.changed) << c.before;
        EXPECT_EQ(Std(text), c.after) << c.before;
        // A second addition changes nothing.
        EXPECT_FALSE(AddPathLine(text, String(line.c_str())));
        EXPECT_EQ(Std(text), c.after);
    }
}

TEST(RegistryEntries, PathLineRemoved) {
    const std::string line = "PATH=%PATH%;C:\\PROGRA~1\\HELLO\r\n";
    struct Case {
        const char* before;
        bool changed;
        const char* after;
    } cases[] = {
        {"@ECHO OFF\r\nPATH=%PATH%;C:\\PROGRA~1\\HELLO\r\nSET A=1\r\n", true, "@ECHO OFF\r\nSET A=1\r\n"},
        {"path=%path%;c:\\progra~1\\hello\r\nX\r\nPATH=%PATH%;C:\\PROGRA~1\\HELLO\r\n", true, "X\r\n"},
        {"@ECHO OFF\r\nPATH=%PATH%;C:\\PROGRA~1\\HELLO", true, "@ECHO OFF\r\n"},  // no final line end
        {"@ECHO OFF\r\n", false, "@ECHO OFF\r\n"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        String text(c.before);
        EXPECT_EQ(RemovePathLineFrom(text, String(line.c_str())), c.changed) << c.before;
        EXPECT_EQ(Std(text), c.after) << c.before;
    }
}

TEST(RegistryEntries, BootDriveAndFailureText) {
    EXPECT_EQ(BootDriveLetter(String("D:\\")), 'D');
    EXPECT_EQ(BootDriveLetter(String("e:")), 'e');
    EXPECT_EQ(BootDriveLetter(String("")), 'C');
    EXPECT_EQ(BootDriveLetter(String("\\\\server\\boot")), 'C');
    EXPECT_EQ(BootDriveLetter(String("1:\\")), 'C');
    EXPECT_EQ(Std(AutoexecFailureText(String("C:\\autoexec.bat"), String("C:\\Apps\\Hello"), true)),
              "Unable to modify C:\\autoexec.bat.  You will need to manually add C:\\Apps\\Hello to the PATH "
              "environment variable.\r\n\r\n");
    EXPECT_EQ(Std(AutoexecFailureText(String("D:\\autoexec.bat"), String("C:\\Apps\\Hello"), false)),
              "Unable to modify D:\\autoexec.bat.  You will need to manually remove C:\\Apps\\Hello from the PATH "
              "environment variable.\r\n\r\n");
}

}  // namespace
