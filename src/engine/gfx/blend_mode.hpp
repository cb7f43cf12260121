#pragma once
// How a prop's pixels combine with what is behind them. Colours are premultiplied by alpha.
//   Normal:   src + dst * (1 - src.a)
//   Add:      src * src.a + dst        (the prop's alpha scales the light it adds)
//   Multiply: src * dst + dst * (1 - src.a)  (transparent texels leave dst as it is)
// Add and Multiply leave the frame's alpha unchanged.
namespace eng {

enum class BlendMode { Normal, Add, Multiply };

void applyBlendMode(BlendMode mode);

}  // namespace eng
