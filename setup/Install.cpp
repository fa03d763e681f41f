// The installation of a package: to be written.
