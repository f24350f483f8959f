// The main window and its controls, named as in the window template.
#pragma once

#include "platform/form.h"

namespace installer {

using platform::ControlName;

inline constexpr ControlName 主窗口 = "主窗口";
inline constexpr ControlName 页面1 = "页面1";
inline constexpr ControlName 页面2 = "页面2";
inline constexpr ControlName 页面3 = "页面3";
inline constexpr ControlName 图标图片 = "图标图片";
inline constexpr ControlName 程序名 = "程序名";
inline constexpr ControlName 标签EX4 = "标签EX4";
inline constexpr ControlName 标签EX1 = "标签EX1";
inline constexpr ControlName 路径选择 = "路径选择";
inline constexpr ControlName 支持我们 = "支持我们";
inline constexpr ControlName 按钮EX1 = "按钮EX1";
inline constexpr ControlName 按钮EX2 = "按钮EX2";
inline constexpr ControlName 按钮EX3 = "按钮EX3";
inline constexpr ControlName 按钮EX4 = "按钮EX4";
inline constexpr ControlName 单选框EX1 = "单选框EX1";
inline constexpr ControlName 单选框EX2 = "单选框EX2";
inline constexpr ControlName 提示 = "提示";
inline constexpr ControlName 进度 = "进度";
inline constexpr ControlName 进度条EX1 = "进度条EX1";
inline constexpr ControlName 时钟1 = "时钟1";
inline constexpr ControlName ZIP压缩1 = "ZIP压缩1";

}  // namespace installer
