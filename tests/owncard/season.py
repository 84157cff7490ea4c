"""What the card's own texts say of its winter pictures, in both of their
languages: none of it may be left in a card of one's own."""

import re

SEASON = re.compile(r"winter|christmas|new year|snow|зим|різдв|новий рік|сніг|засніж", re.IGNORECASE)
