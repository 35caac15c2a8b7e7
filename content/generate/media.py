"""Videos and MP3s through ffmpeg, made reproducible: one thread, bit-exact flags, no
metadata. A video is a test pattern with its title and running time in the program's
Noto Sans and a sine whose frequency is unique to that video, so a recording of the
sound tells which video played."""

import os
import subprocess

FONT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "resources", "fonts",
                    "NotoSans-Regular.ttf")

EXACT = ["-threads", "1", "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact",
         "-flags:a", "+bitexact"]


def _filter_value(text):
    """Escapes a value inside a filter graph option."""
    return "'" + text.replace("\\", "/").replace("'", "'\\''") + "'"


def _run(arguments):
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + arguments, check=True)


def video(path, title, frequency, seconds, scratch):
    """H.264 + AAC mono, 320x180 at 15 fps."""
    title_file = os.path.join(scratch, "title.txt")
    with open(title_file, "w", encoding="utf-8") as out:
        out.write("%s\n%d Hz" % (title, frequency))
    font = _filter_value(os.path.abspath(FONT))
    text = ("drawtext=fontfile=%s:textfile=%s:fontsize=17:fontcolor=white:line_spacing=4:"
            "box=1:boxcolor=black@0.7:boxborderw=6:x=(w-tw)/2:y=14" % (font, _filter_value(title_file)))
    clock = ("drawtext=fontfile=%s:text='%%{pts\\:hms}':fontsize=15:fontcolor=yellow:"
             "box=1:boxcolor=black@0.7:boxborderw=4:x=(w-tw)/2:y=h-th-14" % font)
    _run(["-f", "lavfi", "-i", "testsrc=size=320x180:rate=15:duration=%g" % seconds,
          "-f", "lavfi", "-i", "sine=frequency=%d:sample_rate=44100:duration=%g" % (frequency, seconds),
          "-vf", text + "," + clock,
          "-c:v", "libx264", "-preset", "medium", "-crf", "34", "-pix_fmt", "yuv420p",
          "-x264-params", "threads=1:lookahead_threads=1:sliced_threads=0",
          "-c:a", "aac", "-b:a", "32k", "-ac", "1", "-shortest"] + EXACT + [path])


def mp3(path, wav_path):
    _run(["-i", wav_path, "-c:a", "libmp3lame", "-b:a", "48k", "-ac", "1", "-id3v2_version", "0",
          "-write_xing", "0"] + EXACT + [path])


def probe(path):
    """(duration s, width, height, codec names and channel counts) for comparing videos made
    by another ffmpeg."""
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                             "format=duration:stream=codec_type,codec_name,width,height,channels,r_frame_rate",
                             "-of", "compact", path], check=True, capture_output=True, text=True)
    return result.stdout
