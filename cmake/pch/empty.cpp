// Compiled only to make the shared precompiled headers; see vz_precompile.
