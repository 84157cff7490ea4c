"""How make_card names itself, and what it refuses."""

NAME = "make_card.sh"
COMMAND = "tools/make_card.sh"


class Usage(Exception):
    """The command line is not one make_card reads."""


class Refusal(Exception):
    """What the card cannot be made of, or a folder it must not write into; the text names it."""
