// Keeps the seven advertising networks for the whole run and moves their pending answers on each frame.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <memory>

namespace game {

class LocalNetworks;
class NetworkA;
class NetworkB;
class NetworkC;
class NetworkD;
class NetworkE;
class NetworkF;
class NetworkG;

/// Sits first on the advertising object of the base scene, so the networks exist before any glue
/// component is created. The glue reaches a network through the static accessors, which give null
/// when no host is live (a scene opened on its own, tools): callers then skip the request.
/// Answers move on in real time, so ads still arrive while the game is paused.
class AdNetworkHost : public engine::Component {
public:
    static engine::Ref<AdNetworkHost> instance;

    static LocalNetworks* Networks();
    static NetworkA* A();
    static NetworkB* B();
    static NetworkC* C();
    static NetworkD* D();
    static NetworkE* E();
    static NetworkF* F();
    static NetworkG* G();

    AdNetworkHost();
    ~AdNetworkHost() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::unique_ptr<LocalNetworks> m_Networks;
};

} // namespace game
