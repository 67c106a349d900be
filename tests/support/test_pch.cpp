// Compiles the precompiled GoogleTest headers that the Qt-free test programs reuse.
