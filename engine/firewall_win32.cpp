// The system's firewall through its COM objects: the manager's local policy
// and current profile, the profile's authorised programs and globally open
// ports. Every operation answers with a firewall result code; an exception
// raised inside the firewall's own code is caught and answered with code 27.
#include <windows.h>
#include <netfw.h>
#include <oleauto.h>
#include <string.h>

#include "engine/component_registration.h"
#include "engine/registry_entries.h"
#include "engine/registry_texts.h"

namespace {

GUID Guid(const FirewallGuid& g) {
    GUID result;
    static_assert(sizeof result == sizeof g, "a GUID is 16 bytes");
    memcpy(&result, &g, sizeof result);
    return result;
}

// A BSTR copy of an 8-bit text in the system's code page, freed on leaving.
class WideText {
public:
    explicit WideText(const String& text) : value_(nullptr) {
        int n = MultiByteToWideChar(CP_ACP, 0, text.Text(), -1, nullptr, 0);
        if (n <= 0) return;
        value_ = SysAllocStringLen(nullptr, static_cast<UINT>(n - 1));
        if (value_ != nullptr) MultiByteToWideChar(CP_ACP, 0, text.Text(), -1, value_, n);
    }
    ~WideText() {
        if (value_ != nullptr) SysFreeString(value_);
    }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    BSTR Value() const { return value_; }

private:
    BSTR value_;
};

template <class T>
void Release(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// Found and enabled.
int ProgramPresent(INetFwAuthorizedApplications* applications, BSTR path, bool& present) {
    present = false;
    INetFwAuthorizedApplication* application = nullptr;
    if (FAILED(applications->Item(path, &application)) || application == nullptr) return kFirewallOk;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    HRESULT result = application->get_Enabled(&enabled);
    Release(application);
    if (FAILED(result)) return kFirewallApplicationState;
    present = enabled != VARIANT_FALSE;
    return kFirewallOk;
}

int PortPresent(INetFwOpenPorts* ports, int32_t port, int protocol, bool& present) {
    present = false;
    INetFwOpenPort* openPort = nullptr;
    if (FAILED(ports->Item(port, static_cast<NET_FW_IP_PROTOCOL>(protocol), &openPort)) || openPort == nullptr)
        return kFirewallOk;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    HRESULT result = openPort->get_Enabled(&enabled);
    Release(openPort);
    if (FAILED(result)) return kFirewallPortState;
    present = enabled != VARIANT_FALSE;
    return kFirewallOk;
}

class SystemFirewallService : public FirewallService {
public:
    int Connect() override { return Guarded(&SystemFirewallService::DoConnect); }
    int AddProgram(const String& path, const String& name) override {
        path_ = &path;
        name_ = &name;
        return Guarded(&SystemFirewallService::DoAddProgram);
    }
    int RemoveProgram(const String& path) override {
        path_ = &path;
        return Guarded(&SystemFirewallService::DoRemoveProgram);
    }
    int OpenPort(int32_t port, int protocol, const String& name) override {
        port_ = port;
        protocol_ = protocol;
        name_ = &name;
        return Guarded(&SystemFirewallService::DoOpenPort);
    }
    int ClosePort(int32_t port, int protocol) override {
        port_ = port;
        protocol_ = protocol;
        return Guarded(&SystemFirewallService::DoClosePort);
    }
    void Disconnect() override { Release(profile_); }

private:
    typedef int (SystemFirewallService::*Operation)();
    struct Call {
        SystemFirewallService* self;
        Operation operation;
        int code;
    };
    static void Run(void* context) {
        Call& call = *static_cast<Call*>(context);
        call.code = (call.self->*call.operation)();
    }
    int Guarded(Operation operation) {
        Call call = {this, operation, kFirewallCrashed};
        if (!CallGuarded(Run, &call)) return kFirewallCrashed;
        return call.code;
    }

    int DoConnect() {
        Release(profile_);
        INetFwMgr* manager = nullptr;
        if (FAILED(CoCreateInstance(Guid(kFirewallManagerClass), nullptr, CLSCTX_INPROC_SERVER,
                                    Guid(kFirewallManagerInterface), reinterpret_cast<void**>(&manager))) ||
            manager == nullptr)
            return kFirewallNoManager;
        INetFwPolicy* policy = nullptr;
        HRESULT result = manager->get_LocalPolicy(&policy);
        Release(manager);
        if (FAILED(result) || policy == nullptr) return kFirewallNoPolicy;
        result = policy->get_CurrentProfile(&profile_);
        Release(policy);
        if (FAILED(result) || profile_ == nullptr) {
            profile_ = nullptr;
            return kFirewallNoProfile;
        }
        return kFirewallOk;
    }

    int DoAddProgram() {
        if (profile_ == nullptr) return kFirewallNotConnected;
        if (path_->IsEmpty() || name_->IsEmpty()) return kFirewallMissingArgument;
        INetFwAuthorizedApplications* applications = nullptr;
        if (FAILED(profile_->get_AuthorizedApplications(&applications)) || applications == nullptr)
            return kFirewallNoApplications;
        WideText path(*path_);
        WideText name(*name_);
        bool present = false;
        int code = ProgramPresent(applications, path.Value(), present);
        if (code == kFirewallOk && !present) code = AddNewProgram(applications, path.Value(), name.Value());
        Release(applications);
        return code;
    }

    static int AddNewProgram(INetFwAuthorizedApplications* applications, BSTR path, BSTR name) {
        INetFwAuthorizedApplication* application = nullptr;
        if (FAILED(CoCreateInstance(Guid(kFirewallApplicationClass), nullptr, CLSCTX_INPROC_SERVER,
                                    Guid(kFirewallApplicationInterface),
                                    reinterpret_cast<void**>(&application))) ||
            application == nullptr)
            return kFirewallNoApplicationObject;
        int code = kFirewallOk;
        if (FAILED(application->put_ProcessImageFileName(path)))
            code = kFirewallSetImageFailed;
        else if (FAILED(application->put_Name(name)))
            code = kFirewallSetNameFailed;
        else if (FAILED(applications->Add(application)))
            code = kFirewallAddFailed;
        Release(application);
        return code;
    }

    int DoRemoveProgram() {
        if (profile_ == nullptr) return kFirewallNotConnected;
        if (path_->IsEmpty()) return kFirewallMissingArgument;
        INetFwAuthorizedApplications* applications = nullptr;
        if (FAILED(profile_->get_AuthorizedApplications(&applications)) || applications == nullptr)
            return kFirewallNoApplications;
        WideText path(*path_);
        bool present = false;
        int code = kFirewallOk;
        if (ProgramPresent(applications, path.Value(), present) == kFirewallOk && present &&
            FAILED(applications->Remove(path.Value())))
            code = kFirewallRemoveFailed;
        Release(applications);
        return code;
    }

    int DoOpenPort() {
        if (profile_ == nullptr) return kFirewallNotConnected;
        INetFwOpenPorts* ports = nullptr;
        if (FAILED(profile_->get_GloballyOpenPorts(&ports)) || ports == nullptr) return kFirewallNoPorts;
        bool present = false;
        int code = PortPresent(ports, port_, protocol_, present);
        if (code == kFirewallOk && !present) code = AddNewPort(ports);
        Release(ports);
        return code;
    }

    int AddNewPort(INetFwOpenPorts* ports) {
        INetFwOpenPort* openPort = nullptr;
        if (FAILED(CoCreateInstance(Guid(kFirewallPortClass), nullptr, CLSCTX_INPROC_SERVER,
                                    Guid(kFirewallPortInterface), reinterpret_cast<void**>(&openPort))) ||
            openPort == nullptr)
            return kFirewallNoPortObject;
        WideText name(*name_);
        int code = kFirewallOk;
        if (FAILED(openPort->put_Port(port_)))
            code = kFirewallSetPortFailed;
        else if (FAILED(openPort->put_Protocol(static_cast<NET_FW_IP_PROTOCOL>(protocol_))))
            code = kFirewallSetProtocolFailed;
        else if (FAILED(openPort->put_Name(name.Value())))
            code = kFirewallSetNameFailed;
        else if (FAILED(ports->Add(openPort)))
            code = kFirewallAddFailed;
        Release(openPort);
        return code;
    }

    int DoClosePort() {
        if (profile_ == nullptr) return kFirewallNotConnected;
        INetFwOpenPorts* ports = nullptr;
        if (FAILED(profile_->get_GloballyOpenPorts(&ports)) || ports == nullptr) return kFirewallNoPorts;
        bool present = false;
        int code = PortPresent(ports, port_, protocol_, present);
        if (code == kFirewallOk && present &&
            FAILED(ports->Remove(port_, static_cast<NET_FW_IP_PROTOCOL>(protocol_))))
            code = kFirewallRemoveFailed;
        Release(ports);
        return code;
    }

    INetFwProfile* profile_ = nullptr;
    const String* path_ = nullptr;
    const String* name_ = nullptr;
    int32_t port_ = 0;
    int protocol_ = 0;
};

}  // namespace

FirewallService& SystemFirewall() {
    static SystemFirewallService firewall;
    return firewall;
}
