"""XML elements written exactly as the program's XML writer writes them (the default
text format: XML declaration, an empty line, attributes wrapped once a line passes 60
characters, "\\r\\n" line ends), so generated files match what the program itself saves."""

NEWLINE = "\r\n"
WRAP = 60

# Characters the writer passes through unescaped; everything else becomes an entity.
_LEGAL = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
             " .,;:-()_+=?!$#@[]/|*%~{}'\\")


def _escape(text, change_newlines):
    out = []
    for ch in text:
        if ch in _LEGAL:
            out.append(ch)
        elif ch == "&":
            out.append("&amp;")
        elif ch == '"':
            out.append("&quot;")
        elif ch == ">":
            out.append("&gt;")
        elif ch == "<":
            out.append("&lt;")
        elif ch in "\r\n" and not change_newlines:
            out.append(ch)
        else:
            out.append("&#%d;" % ord(ch))
    return "".join(out)


class Element:
    """A tag, its attributes in insertion order, and children (elements or text)."""

    def __init__(self, tag, attributes=None, children=None):
        self.tag = tag
        self.attributes = list((attributes or {}).items())
        self.children = list(children or [])

    def set(self, name, value):
        for i, (key, _) in enumerate(self.attributes):
            if key == name:
                self.attributes[i] = (name, str(value))
                return self
        self.attributes.append((name, str(value)))
        return self

    def add(self, child):
        self.children.append(child)
        return child

    def _write(self, out, indent):
        out.append(" " * indent + "<" + self.tag)
        att_indent = indent + len(self.tag) + 1
        line_len = 0
        for name, value in self.attributes:
            if line_len > WRAP:
                out.append(NEWLINE + " " * att_indent)
                line_len = 0
            piece = " " + name + '="' + _escape(str(value), True) + '"'
            out.append(piece)
            # The writer counts bytes of the UTF-8 stream.
            line_len += len(piece.encode("utf-8"))
        if not self.children:
            out.append("/>")
            return
        out.append(">")
        last_was_text = False
        for child in self.children:
            if isinstance(child, str):
                out.append(_escape(child, False))
                last_was_text = True
            else:
                if not last_was_text:
                    out.append(NEWLINE)
                child._write(out, 0 if last_was_text else indent + 2)
                last_was_text = False
        if not last_was_text:
            out.append(NEWLINE + " " * indent)
        out.append("</" + self.tag + ">")

    def document(self):
        """The whole file as bytes."""
        out = ['<?xml version="1.0" encoding="UTF-8"?>', NEWLINE + NEWLINE]
        self._write(out, 0)
        out.append(NEWLINE)
        return "".join(out).encode("utf-8")
