// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sim {

class ControlCommands;
class DeviceModel;

// "press KEY [LEVEL]": the user presses key KEY (1-24) on LEVEL (1 or 2, default 1) and the
// keypad types that macro of its user image (DeviceModel::PressKey).
void AddKeyCommands(ControlCommands& commands, DeviceModel& device);

}  // namespace sim
