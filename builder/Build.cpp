// The build of a package: to be written.
