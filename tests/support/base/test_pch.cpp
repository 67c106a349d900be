// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles the precompiled GoogleTest headers that the Qt-free test programs reuse.
