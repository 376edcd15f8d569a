// Stand-in host: filled in by the stand-in sources.
