# The scale workload as a Godot 3 game would write it: N enemies of the same families as in
# bench/scale_level.cpp stand in a line left of the soldier, walk towards him, face him and
# fire; shots fly until their lifetime ends or they reach him. Prints the mean wall time of a
# frame after the shots in flight have settled.
#   TRINCHERA_N=1000 godot3-server --path bench/godot -s scale.gd --fixed-fps 60
extends SceneTree

const Enemy = preload("res://enemy.gd")
const Shot = preload("res://shot.gd")

const W = preload("res://workload.gd")

var frames = 0
var measured = 0
var started = 0
var measure_frames = 300
var enemies = 0
var world

func _initialize():
	enemies = int(OS.get_environment("TRINCHERA_N"))
	if OS.get_environment("TRINCHERA_FRAMES") != "":
		measure_frames = int(OS.get_environment("TRINCHERA_FRAMES"))
	world = Spatial.new()
	root.add_child(world)
	var soldier = Area.new()
	soldier.name = "Soldado"
	soldier.collision_layer = W.LAYER_PLAYER
	soldier.collision_mask = W.LAYER_ENEMY_SHOT
	var capsule = CollisionShape.new()
	capsule.shape = CapsuleShape.new()
	capsule.shape.radius = 0.4
	capsule.shape.height = 1.0
	capsule.rotation_degrees = Vector3(90, 0, 0)
	capsule.translation = Vector3(0, 0.9, 0)
	soldier.add_child(capsule)
	soldier.connect("area_entered", self, "_on_soldier_hit")
	world.add_child(soldier)

var spawned = 0

# The first `frame` / W.SPAWN_FRAMES of the line stands in the level after that frame.
func spawn_until(frame):
	var until = enemies * frame / W.SPAWN_FRAMES
	while spawned < until:
		world.add_child(make_enemy(spawned))
		spawned += 1

func make_enemy(i):
	var f = W.FAMILIES[i % W.FAMILIES.size()]
	var e = Area.new()
	e.set_script(Enemy)
	e.walk_distance = f[0]
	e.walk_step = f[1]
	e.cooldown = f[2]
	e.shot_kind = W.SHOTS[f[3]]
	e.animated = i % W.FAMILIES.size() < W.ANIMATED_MEMBERS
	e.world = world
	e.translation = Vector3(W.FIRST_X - W.SPACING * i, 0, 0)
	e.rotation_degrees = Vector3(0, -90, 0)
	e.collision_layer = W.LAYER_ENEMY
	e.collision_mask = W.LAYER_PLAYER_SHOT
	var cannon = f[0] < 0
	var box = CollisionShape.new()
	box.shape = BoxShape.new()
	box.shape.extents = Vector3(0.7, 0.9, 0.7) if cannon else Vector3(0.4, 1.0, 0.4)
	box.translation = Vector3(0, box.shape.extents.y, 0)
	e.add_child(box)
	var muzzle = Spatial.new()
	if cannon:
		var mark = Spatial.new()
		mark.translation = Vector3(0, 0.3, -30)
		e.add_child(mark)
		var barrel = Spatial.new()
		barrel.translation = Vector3(0, 0.3, 0)
		e.add_child(barrel)
		muzzle.translation = Vector3(0, 0, -1.2)
		muzzle.rotation_degrees = Vector3(0, 180, 0)
		barrel.add_child(muzzle)
		e.barrel = barrel
		e.target = mark
	else:
		muzzle.translation = Vector3(0, 0.3, 0.7)
		e.add_child(muzzle)
	e.muzzle = muzzle
	return e

func _on_soldier_hit(area):
	var boom = Spatial.new()
	boom.set_script(preload("res://timed.gd"))
	boom.left = 0.6
	world.add_child(boom)
	boom.global_transform.origin = Vector3(0, 0, 0)

func _idle(_delta):
	frames += 1
	if frames <= W.SPAWN_FRAMES:
		spawn_until(frames)
	if OS.get_environment("TRINCHERA_DEBUG") != "" and frames % 30 == 0:
		print("frame %d at %d ms, %d nodes" % [frames, OS.get_ticks_msec(), world.get_child_count()])
	if frames == W.SPAWN_FRAMES + W.WARMUP_FRAMES:
		started = OS.get_ticks_usec()
	elif frames > W.SPAWN_FRAMES + W.WARMUP_FRAMES:
		measured += 1
		if measured == measure_frames:
			var ms = (OS.get_ticks_usec() - started) / 1000.0 / measure_frames
			var shots = 0
			for node in world.get_children():
				if node is Shot:
					shots += 1
			print("godot enemies=%d ms_per_frame=%f shots=%d nodes=%d" % [enemies, ms, shots, world.get_child_count()])
			quit()
	return false
