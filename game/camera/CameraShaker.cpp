/*
 * Shakes a camera by raising its noise gains for a time and then writing the idle gains back.
 * Awake chooses between two parallel paths by Is_Freelook and caches the noise stages of the
 * camera it finds; calls on the other path find their camera reference empty and do nothing. It
 * has to run before Start, which writes the idle gains through those cached stages. Each shake is
 * a separate routine, and nothing keeps count of the running ones, so overlapping shakes write to
 * the same gains.
 */
#include "game/camera/CameraShaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/vcam/FreeLookCamera.h"
#include "engine/vcam/PerlinNoise.h"
#include "engine/vcam/VirtualCamera.h"

namespace game {

engine::Ref<CameraShaker> CameraShaker::instance;

namespace {
// A null stage is accepted because Awake leaves the pointers null when the object has no camera of
// the expected kind.
void SetGains(engine::PerlinNoise* stage, float amplitude, float frequency) {
    if (!stage) return;
    stage->AmplitudeGain = amplitude;
    stage->FrequencyGain = frequency;
}
} // namespace

void CameraShaker::Awake() {
    if (Is_Freelook) {
        engine::FreeLookCamera* rig = GetGameObject().GetComponent<engine::FreeLookCamera>();
        _virtualCamera = rig;
        _perlinTop = rig ? &rig->RigNoise(engine::FreeLookCamera::TopRig) : nullptr;
        _perlinMid = rig ? &rig->RigNoise(engine::FreeLookCamera::MiddleRig) : nullptr;
        _perlinBottom = rig ? &rig->RigNoise(engine::FreeLookCamera::BottomRig) : nullptr;
    } else {
        engine::VirtualCamera* cam = GetGameObject().GetComponent<engine::VirtualCamera>();
        virtualCamera = cam;
        _perlin = cam ? &cam->Noise : nullptr;
    }
}

void CameraShaker::Start() {
    // The idle gains go in before any shake, so the camera rests at this component's values rather
    // than at those its noise stages came with.
    if (Is_Freelook)
        CameraReset();
    else
        CameraReset_virtual();
    instance = this;
}

void CameraShaker::SetRigGains(float amplitude, float frequency) {
    // The stages live inside the rig: once it is gone they are too.
    if (!_virtualCamera) return;
    SetGains(_perlinTop, amplitude, frequency);
    SetGains(_perlinMid, amplitude, frequency);
    SetGains(_perlinBottom, amplitude, frequency);
}

void CameraShaker::SetSingleGains(float amplitude, float frequency) {
    // The camera reference is tested rather than _perlin alone: the raw pointer would stay
    // non-null after the camera that holds the stage is gone.
    if (!virtualCamera) return;
    SetGains(_perlin, amplitude, frequency);
}

void CameraShaker::ShakeCamera(float duration) {
    // Overlap example: a 2 s shake begun at time 0 and a 0.5 s one begun at time 1 share the
    // gains, so the camera goes idle at 1.5 and is merely set to idle again at 2.
    StartRoutine(ShakeCameraCo(duration, DefaultShakeAmplitude, DefaultShakeFrequency));
}

void CameraShaker::Noise_Shake(float duration) { ShakeCamera(duration); }

void CameraShaker::ShakeCamera_Custom(float duration, float amplitude, float frequency) {
    StartRoutine(ShakeCameraCo(duration, amplitude, frequency));
}

void CameraShaker::Noise_Shake_virtual_Cam(float duration) {
    StartRoutine(ShakeCamera_virtual(duration, DefaultShakeAmplitude, DefaultShakeFrequency));
}

// The shake gains are fixed when the routine is made, but the idle gains are read after the wait,
// so changing those during a shake affects how it ends.
engine::Routine CameraShaker::ShakeCameraCo(float duration, float amplitude, float frequency) {
    SetRigGains(amplitude, frequency);
    co_await engine::WaitSeconds(duration);
    CameraReset();
}

// Called on its own this calms the rig at once, but a shake still waiting is not cancelled and
// will reset the gains again later.
void CameraShaker::CameraReset() { SetRigGains(IdleAmplitude, IdleFrequency); }

engine::Routine CameraShaker::ShakeCamera_virtual(float duration, float amplitude, float frequency) {
    SetSingleGains(amplitude, frequency);
    co_await engine::WaitSeconds(duration);
    CameraReset_virtual();
}

void CameraShaker::CameraReset_virtual() { SetSingleGains(IdleAmplitude, IdleFrequency); }

// ShakeCamera_Custom takes three numbers, more than an event list passes: code calls it.
PURRVALE_REGISTER(CameraShaker) {
    type.Field("IdleAmplitude", &CameraShaker::IdleAmplitude);
    type.Field("IdleFrequency", &CameraShaker::IdleFrequency);
    type.Field("dureaction", &CameraShaker::dureaction);
    type.Field("DefaultShakeAmplitude", &CameraShaker::DefaultShakeAmplitude);
    type.Field("DefaultShakeFrequency", &CameraShaker::DefaultShakeFrequency);
    type.Field("Is_Freelook", &CameraShaker::Is_Freelook);
    type.Operation("ShakeCamera", &CameraShaker::ShakeCamera);
    type.Operation("Noise_Shake", &CameraShaker::Noise_Shake);
    type.Operation("Noise_Shake_virtual_Cam", &CameraShaker::Noise_Shake_virtual_Cam);
    type.Operation("CameraReset", &CameraShaker::CameraReset);
    type.Operation("CameraReset_virtual", &CameraShaker::CameraReset_virtual);
}

} // namespace game
