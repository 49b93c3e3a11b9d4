N = 2000
# a folder of N small files and one 50 MB file packed into ZIP and TAR and
# unpacked again
import os
import tarfile
import zipfile


def main():
    with zipfile.ZipFile("out.zip", "w", zipfile.ZIP_DEFLATED) as z:
        for folder, dirs, files in os.walk("data"):
            dirs.sort()
            for name in sorted(dirs) + sorted(files):
                path = os.path.join(folder, name)
                z.write(path, path)
    with zipfile.ZipFile("out.zip") as z:
        z.extractall("unzip")
    with tarfile.open("out.tar", "w") as t:
        t.add("data", arcname="data")
    with tarfile.open("out.tar") as t:
        t.extractall("untar")
    print("済み")


main()
