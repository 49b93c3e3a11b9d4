"""The same input.png as picture_files.input.py."""
import os
import runpy

runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "picture_files.input.py"), run_name="__main__")
