"""What make_card says once the card is made: where it is, and which file to send."""

PROGRAMS = ("festcard-open", "festcard-locked")


def listing(out, parts, log):
    """The lines that end a run that made the card in out, with parts (windows, linux) made."""
    lines = ["", "Your card:", *(f"  {out}/app/{program}" for program in PROGRAMS)]
    windows, linux = "windows" in parts, "linux" in parts
    if windows:
        lines += [f"  {out}/windows/portable/{program}.zip (for Windows)" for program in PROGRAMS]
    else:
        lines.append("  (no Windows zips: the Windows cross-build is not set up here; tools/build.sh windows sets it up)")
    if linux:
        lines += [f"  {out}/linux/portable/{program}-linux-x86_64.tar.gz (for other Linux distributions)"
                  for program in PROGRAMS]
    else:
        lines.append("  (no portable Linux tarballs: their static Qt is not built here; tools/build.sh portable builds it)")
    lines.append("")
    if windows or linux:
        lines.append("To send it, send one file, the one for the computer it goes to:")
        if windows:
            lines.append(f"  for Windows: {out}/windows/portable/festcard-locked.zip")
        if linux:
            lines.append(f"  for Linux:   {out}/linux/portable/festcard-locked-linux-x86_64.tar.gz")
        lines.append("The locked card asks for your word before its slider moves; the open one beside it")
        lines.append("(festcard-open) shows all eight photos to whoever opens it.")
    else:
        lines.append("Nothing to send is made here: the programs in app/ run on this machine's own Qt.")
    lines.append(f"The build's full output: {log}")
    return lines
