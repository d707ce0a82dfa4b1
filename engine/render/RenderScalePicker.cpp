#include "engine/render/RenderScalePicker.h"
#include <algorithm>
#include <cmath>

namespace engine {

void RenderScalePicker::SetTargetFrameRate(double fps) { m_Target = 1.0 / (fps > 0.0 ? fps : 60.0); }

void RenderScalePicker::Reset(float scale) {
    m_Scale = std::clamp(scale, kFloor, kCeiling);
    m_Count = 0;
}

bool RenderScalePicker::AddFrame(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return false;
    m_Times[static_cast<size_t>(m_Count++)] = seconds;
    if (m_Count < kWindow) return false;
    m_Count = 0;
    std::nth_element(m_Times.begin(), m_Times.begin() + kWindow / 2, m_Times.end());
    const double median = m_Times[kWindow / 2];
    const float before = m_Scale;
    // Scales live on a grid of whole steps, so the same frame times always give the same scale.
    auto onGrid = [](double s) { return static_cast<float>(std::floor(s / kStep + 1e-4) * kStep); };
    if (median > m_Target * kOverBudget && m_Scale > kFloor) {
        // If every millisecond were pixels, this scale would fit; time that does not shrink with
        // the pixels leaves the next window still over, and it steps again from there.
        const double fits = m_Scale * std::sqrt(m_Target / median);
        m_Scale = std::clamp(std::min(onGrid(fits), onGrid(m_Scale) - kStep), kFloor, kCeiling);
    } else if (median < m_Target && m_Scale < kCeiling) {
        const float up = std::min(onGrid(m_Scale) + kStep, kCeiling);
        const double grown = static_cast<double>(up) / static_cast<double>(m_Scale);
        if (median * grown * grown <= m_Target * kRiseHeadroom) m_Scale = up;
    }
    return m_Scale != before;
}

} // namespace engine
