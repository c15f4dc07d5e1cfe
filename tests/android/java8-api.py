"""Writes the Java 8 API of the running JDK as a jar of class files that older tools can read.

The JDK keeps the API of each earlier release in lib/ct.sym, as class files of its own version;
the shrinker reads only up to Java 13, so each copy is marked as a Java 8 class file, which is what
the API of Java 8 is. Usage: java8-api.py JAVA_HOME OUT.jar
"""
import sys
import zipfile

JAVA_8_MAJOR_VERSION = 52


def main(java_home, out):
    written = set()
    with zipfile.ZipFile(java_home + "/lib/ct.sym") as table, \
            zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as jar:
        for name in table.namelist():
            # The first folder lists the releases that share a file, one character each.
            releases, _, rest = name.partition("/")
            if "8" not in releases or not name.endswith(".sig"):
                continue
            _module, _, path = rest.partition("/")
            path = path[: -len(".sig")] + ".class"
            if path in written:
                continue
            written.add(path)
            data = bytearray(table.read(name))
            data[6:8] = JAVA_8_MAJOR_VERSION.to_bytes(2, "big")
            jar.writestr(path, bytes(data))
    if not written:
        sys.exit("java8-api: no Java 8 API in " + java_home + "/lib/ct.sym")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
