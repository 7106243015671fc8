// The one source of a precompiled-header family: the headers come from the
// target's precompile list, so there is nothing to write here.
